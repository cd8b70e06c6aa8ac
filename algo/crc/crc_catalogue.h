// The catalogue of parametrised CRC models, compiled in as data: the 113
// models of the CRC RevEng catalogue, 11 December 2024 ("Catalogue of
// parametrised CRC algorithms"), with their check values over the ASCII text
// "123456789", their residues and their former names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "algo/crc/crc_engine.h"

namespace korvex::crc {

// One row as the catalogue prints it: values in lower-case hex, zero-padded
// to ceil(width/4) digits, so that rows wider than 64 bits keep their data.
struct CatalogueRow {
    std::string_view name;
    int width;
    std::string_view poly;
    std::string_view init;
    bool refin;
    bool refout;
    std::string_view xorout;
    std::string_view check;
    std::string_view residue;
    std::string_view formerNames;  // comma-separated, "" for none
};

// A row with its values read, for the models the engine computes
// (width <= 64); `supported` is false for the wider ones, whose numbers are
// then left 0.
struct CatalogueModel {
    const CatalogueRow* row = nullptr;
    bool supported = false;
    Model model;
    std::uint64_t check = 0;
    std::uint64_t residue = 0;
};

// In catalogue order (by width, then by name).
std::span<const CatalogueRow> catalogueRows();
std::span<const CatalogueModel> catalogueModels();

// By name or former name, ASCII case-insensitive, surrounding white space
// ignored; nullptr when no row has it.
const CatalogueModel* findCatalogueModel(std::string_view name);

// The catalogued model with exactly these parameters; nullptr when none.
const CatalogueModel* findCatalogueModel(const Model& model);

}  // namespace korvex::crc
