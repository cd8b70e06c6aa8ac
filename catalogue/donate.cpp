// "welcome donate": an introduction and no items.
#include "catalogue/rows.h"

namespace korvex::rows {
// The rows are laid out by hand, a field or a guidance line at a time.
// clang-format off

Category donate()
{
    return {
        .name = u"welcome donate",
        .intro = {u"Korvex是业余时间做的小工具，免费使用", u"如果它帮你省下了查资料和写测试代码的时间，欢迎捐助",
                  u"捐助全凭自愿，不捐助也可以一直使用全部功能", u"捐助会用于维护和增加新的算法条目",
                  u"发现计算结果有误，比捐助更有帮助", u"项目主页：https://korvex.example.org",
                  u"问题反馈：https://korvex.example.org/issues"},
    };
}
// clang-format on

}  // namespace korvex::rows
