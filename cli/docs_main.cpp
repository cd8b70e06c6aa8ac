// korvex-docs: writes the lists of the documents from the item and option
// tables, for the build (cli/CMakeLists.txt, packaging/generate.cmake).
//   korvex-docs LIST            print one list (completion-options, ...)
//   korvex-docs readme FILE     rewrite README's item list in place
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/cli_docs.h"

int main(int argc, char** argv)
{
    using korvex::DocsList;
    const std::string_view what = argc > 1 ? argv[1] : "";
    const std::pair<std::string_view, DocsList> lists[] = {
        {"completion-options", DocsList::CompletionOptions},
        {"completion-aliases", DocsList::CompletionAliases},
        {"completion-fields", DocsList::CompletionFields},
        {"man-items", DocsList::ManItems},
        {"man-items-aliases", DocsList::ManItemsWithAliases},
        {"metainfo-items", DocsList::MetainfoItems},
        {"readme-items", DocsList::ReadmeItems},
    };
    for (const auto& [name, list] : lists)
        if (what == name) {
            // The list goes to standard output alone, so a build step can redirect it straight
            // into a file.
            std::cout << korvex::docsList(list);
            // Flushing before the exit status is chosen turns a failed write, such as a full disk,
            // into status 1.
            return std::cout.flush() ? 0 : 1;
        }
    if (what == "readme" && argc == 3) {
        std::stringstream text;
        {
            // The inner scope closes the input before the same path is opened again for writing.
            // Binary mode here and below keeps the line ends as they are.
            std::ifstream in(argv[2], std::ios::binary);
            text << in.rdbuf();
        }
        const std::string updated = korvex::withReadmeItems(text.str());
        // An empty result is the signal that the text could not be updated; the file is left
        // untouched.
        if (updated.empty()) {
            std::fprintf(stderr, "korvex-docs: %s has no item list markers\n", argv[2]);
            return 1;
        }
        // An up-to-date file is not opened for writing, so its modification time stays and nothing
        // depending on it is rebuilt.
        if (updated != text.str()) {
            std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
            out << updated;
            // The destructor would swallow a write error, so the flush is checked while it can
            // still be reported.
            if (!out.flush())
                return 1;
        }
        return 0;
    }
    // Also reached by readme with no file or more than one; status 2 keeps wrong usage apart from
    // a failed run, which gives 1.
    std::fprintf(
        stderr,
        "usage: korvex-docs completion-options|completion-aliases|completion-fields|man-items|man-items-aliases|"
        "metainfo-items|readme-items\n       korvex-docs readme README.md\n");
    return 2;
}
