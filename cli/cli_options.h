// korvex-cli's options, listed once: the parser reads this table, --help is
// written from it, the bash completion is generated from it at build time and
// a test holds the manual page to it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbench/workbench.h"

namespace korvex {

enum class CliOptionKind {
    Example,    // --example
    FieldText,  // --result TEXT, --A TEXT ... --H TEXT
    FieldFile,  // --result-file PATH, --A-file PATH ... --H-file PATH
    FieldBin,   // --A-bin PATH ... --H-bin PATH
    BinDir,     // --bin-dir DIR
    Json,       // --json
    Quiet,      // --quiet, -q
    List,       // --list
    Aliases,    // --aliases
    Version,    // --version
    Help,       // --help, -h
};

// Which fields a field option names.
enum class CliFields {
    None,             // not a field option
    Result,           // Result alone
    Inputs,           // InputA ... InputH
    ResultAndInputs,  // both
};

struct CliOption {
    CliOptionKind kind;
    // The word on the command line; in a field option "X" stands for the
    // field: "result" or a letter A ... H ("--X-file").
    std::string_view word;
    std::string_view value;  // the value's placeholder ("TEXT"), "" for a switch
    CliFields fields;
    std::string_view shortWord;  // "-h", or ""
    // What --help says, lines of at most 55 characters, each ending in "\n".
    std::string_view help;
};

std::span<const CliOption> cliOptions();

// Every word the table accepts, field options spelt out ("--A-file",
// "--B-file", ...), short words included, in table order.
std::vector<std::string> cliOptionWords();

// The entry one command-line word matches, with the field it names.
struct CliOptionMatch {
    const CliOption* option;
    Field field = Field::Result;  // field options only
};
std::optional<CliOptionMatch> findCliOption(std::string_view word);

// The option as --help and the manual page show it, e.g.
// "--result-file PATH, --A-file PATH ... --H-file PATH".
std::string cliOptionUsage(const CliOption& option);

// The whole --help text.
std::string cliHelpText();

}  // namespace korvex
