#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/ObjectReader.h"
#include "engine/ui/FieldReader.h"

namespace engine::ui {

// A reference field waiting for the whole prefab tree: the node at `path` is handed to `resolve`,
// which says whether it has what the field needs.
struct PendingReference {
    std::string where;
    std::string path;
    std::function<bool(Node&)> resolve;
};

// What a FieldReader reads from: one component entry through the shared JSON field reader, where
// it is (for errors), the build's first error and its pending references. A null field is a value
// of the wrong type, not an absent one.
class FieldReader::Impl final : public json::FieldProblems {
public:
    Impl(const json::Json& object, std::string where, std::string& error,
         std::vector<PendingReference>& pending)
        : fields(object, *this, json::NullField::IsValue),
          where(std::move(where)),
          error(error),
          pending(pending) {}

    // Keeps the first error only: "<where>.<field>: <message>".
    void Fail(std::string_view field, std::string_view message);
    void WrongType(std::string_view field, std::string_view expected,
                   const json::Json& found) override;
    void WrongItem(std::string_view field, std::size_t index, std::string_view expected,
                   const json::Json& found) override;

    json::ObjectReader fields;
    std::string where;
    std::string& error;
    std::vector<PendingReference>& pending;
};

}  // namespace engine::ui
