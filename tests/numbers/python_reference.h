// Python 3's standard library (struct, float.hex, decimal, datetime, base64)
// as the independent reference of the number items: a script and its input
// written to a scratch folder, run by python3, its stdout returned.
#pragma once

#include <string>

#include "support/openssl_command.h"

namespace korvex::test {

inline std::string runPython(const std::string& script, const std::string& input = "")
{
    ScratchDir dir;
    EXPECT_TRUE(dir.ok());
    writeTextFile(dir.file("check.py"), script);
    writeTextFile(dir.file("input.txt"), input);
    return runTool("python3 " + dir.file("check.py") + " < " + dir.file("input.txt"));
}

}  // namespace korvex::test
