// The yardstick for the window's start-up: a bare Qt window with what the
// Korvex window shows at start-up and nothing else: the two lists with the
// same Chinese category and item names, nine text boxes, five of them in the
// same CJK face, the banner lines in Result, the labels and buttons, in the
// same dialog font. No item table, no Workbench, no font search: the faces
// are named directly. bench/startup-time.sh starts it and the window in
// alternating runs.
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("KorvexBare"));
    QFont dialogFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    dialogFont.setPointSize(8);
    window.setFont(dialogFont);
    window.resize(800, 590);

    QFont boxFont(QStringLiteral("Noto Sans Mono CJK SC"));
    boxFont.setPixelSize(12);
    const char* const names[] = {"Result", "InputA", "InputB", "InputC", "InputD",
                                 "InputE", "InputF", "InputG", "InputH"};
    for (int i = 0; i < 9; ++i) {
        auto* label = new QLabel(QString::fromLatin1(names[i]), &window);
        label->setGeometry(10, 10 + i * 62, 60, 14);
        auto* box = new QPlainTextEdit(&window);
        box->setGeometry(10, 26 + i * 62, 480, 44);
        if (i < 5)
            box->setFont(boxFont);
        if (i == 0)
            box->setPlainText(
                QString::fromUtf16(u"算法验证，最多10k字节，部分源码可移植到单片机\n"
                                   u"如果发现问题或好的建议可以联系\n"
                                   u"Korvex V1.05, 20220806, release 1.1.0, https://korvex.example.org/issues\n"));
    }
    auto* menu = new QListWidget(&window);
    menu->setGeometry(500, 26, 290, 120);
    for (const char16_t* name : {u"校验或字符转换", u"字符编码转换", u"摘要或密钥计算", u"国密SM", u"welcome donate",
                                 u"CRC与文件校验", u"固件镜像", u"密钥与证书"})
        menu->addItem(QString::fromUtf16(name));
    auto* items = new QListWidget(&window);
    items->setGeometry(500, 170, 290, 290);
    for (const char16_t* name :
         {u"提取Hex数据",   u"转UTC时间",       u"累加和计算",    u"异或计算",   u"UBlox_check_AB", u"hex转义",
          u"hex取反",       u"hex字符串位反向", u"hex单字节反向", u"hex转ascii", u"ascii转hex",     u"hex加空格",
          u"hex去空格",     u"hex加\\x",        u"hex去\\x",      u"字母转大写", u"字母转小写",     u"hex转bin文件",
          u"base64_Cipher", u"base64_Decipher", u"hex转二进制",   u"modbus_crc"})
        items->addItem(QString::fromUtf16(name));
    (new QLabel(QStringLiteral("Menu"), &window))->setGeometry(500, 10, 60, 14);
    (new QLabel(QStringLiteral("Item"), &window))->setGeometry(500, 154, 60, 14);
    (new QPushButton(QStringLiteral("StartCalc"), &window))->setGeometry(500, 470, 140, 70);
    (new QPushButton(QStringLiteral("clear inputA"), &window))->setGeometry(650, 470, 140, 34);
    (new QPushButton(QStringLiteral("exit"), &window))->setGeometry(650, 506, 140, 34);
    window.show();
    return app.exec();
}
