// The field table against the published schema: the same members, in the same order, each of the
// table's type and null exactly where the table says it may be.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "catalog/catalog_fields.hpp"

namespace {
rapidjson::Document schema() {
    std::ifstream in(std::string(RIZIZAZI_SOURCE_DIR) + "/docs/catalog.schema.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    EXPECT_FALSE(doc.HasParseError());
    return doc;
}

std::string json_type_of(field_type type) {
    switch (type) {
    case field_type::integer:
        return "integer";
    case field_type::boolean:
        return "boolean";
    case field_type::records:
        return "array";
    case field_type::words:
        return "object";
    default:
        return "string"; // text, date, time, timestamp, digest
    }
}

// The JSON types a property's schema admits, from its type, enum, const, oneOf and $ref.
void collect_types(const rapidjson::Value& property, std::set<std::string>& types) {
    auto value_type = [](const rapidjson::Value& v) -> std::string {
        if (v.IsNull()) return "null";
        if (v.IsString()) return "string";
        if (v.IsBool()) return "boolean";
        if (v.IsInt64()) return "integer";
        return v.IsArray() ? "array" : "object";
    };
    if (property.HasMember("type")) {
        const rapidjson::Value& type = property["type"];
        if (type.IsString()) {
            types.insert(type.GetString());
        } else {
            for (const rapidjson::Value& t : type.GetArray())
                types.insert(t.GetString());
        }
    }
    if (property.HasMember("enum"))
        for (const rapidjson::Value& v : property["enum"].GetArray())
            types.insert(value_type(v));
    if (property.HasMember("const")) types.insert(value_type(property["const"]));
    if (property.HasMember("$ref")) types.insert("object");
    if (property.HasMember("oneOf"))
        for (const rapidjson::Value& alternative : property["oneOf"].GetArray())
            collect_types(alternative, types);
}

std::vector<std::string> names_of(const rapidjson::Value& list) {
    std::vector<std::string> names;
    for (const rapidjson::Value& v : list.GetArray())
        names.emplace_back(v.GetString());
    return names;
}

// One object of the schema against the table's members of `record` in `output`: `leading` are
// the members the object holds before them (the record word, the path), `trailing` those after
// (a file's modules, then its members known at its end, and its error).
template <field_record record, field_output output = in_json>
void expect_object(const rapidjson::Value& defs, const char* object,
                   const std::vector<std::string>& leading,
                   const std::vector<std::string>& trailing) {
    SCOPED_TRACE(object);
    const rapidjson::Value& def = defs[object];
    std::vector<std::string> expected = leading;
    for (const catalog_field* f : json_members<record, output>())
        expected.emplace_back(f->name);
    expected.insert(expected.end(), trailing.begin(), trailing.end());
    std::vector<std::string> properties;
    for (auto& member : def["properties"].GetObject())
        properties.emplace_back(member.name.GetString());
    EXPECT_EQ(properties, expected);
    EXPECT_EQ(names_of(def["required"]), expected);
    for (const catalog_field* f : json_members<record, output>()) {
        SCOPED_TRACE(std::string(f->name));
        ASSERT_TRUE(def["properties"].HasMember(f->name.data()));
        std::set<std::string> types;
        collect_types(def["properties"][f->name.data()], types);
        EXPECT_EQ(types.count("null"), f->nullable() ? 1u : 0u);
        EXPECT_EQ(types.count(json_type_of(f->type)), 1u);
    }
}
} // namespace

TEST(field_table, agrees_with_the_published_schema) {
    rapidjson::Document doc = schema();
    ASSERT_TRUE(doc.IsObject());
    const rapidjson::Value& defs = doc["$defs"];
    std::vector<std::string> file_tail = {"modules"};
    for (const catalog_field* f : json_members<field_record::file, in_json_end>())
        file_tail.emplace_back(f->name);
    file_tail.emplace_back("error");
    expect_object<field_record::file>(defs, "file", {}, file_tail);
    expect_object<field_record::file>(defs, "file_record", {"record"}, {});
    expect_object<field_record::module>(defs, "module", {}, {});
    expect_object<field_record::module>(defs, "module_record", {"record", "path"}, {});
}
