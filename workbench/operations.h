// Each item module publishes the operations it implements as a list of
// (item name, function) pairs; the dispatch table binds its 61 names to them.
// A name that no module publishes has no operation yet and does nothing.
#pragma once

#include <span>
#include <string_view>

#include "workbench/workbench.h"

namespace korvex {

struct ItemOperation {
    std::u16string_view name;  // exactly as in the Item list
    ItemFunction run;
};
using OperationList = std::span<const ItemOperation>;

OperationList workbenchOperations();  // workbench/extract_items.cpp
OperationList bytesOperations();      // bytes/operations.cpp
OperationList codecOperations();      // codec/operations.cpp
OperationList digestOperations();     // digest/operations.cpp
OperationList cipherOperations();     // cipher/operations.cpp (AES, DES, 3DES)
OperationList cipherMoreOperations(); // cipher/operations_more.cpp (IDEA, TEA family, Hitag2)
OperationList rsaOperations();        // rsa/operations.cpp
OperationList sm2Operations();        // sm2/operations.cpp

}  // namespace korvex
