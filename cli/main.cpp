#include <iostream>

#include "cli/cli_main.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(true);
    return korvex::cliMain(argc, argv, std::cout, std::cerr);
}
