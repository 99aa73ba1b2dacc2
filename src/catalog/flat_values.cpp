/*
 * Appends a value to a string in a form chosen by its kind, clearing nothing, which is why
 * flat_text empties its scratch first.
 */
#include "catalog/flat_values.hpp"

#include "text/format.hpp"

void put_flat_value(std::string& into, const field_value& value) {
    switch (value.what) {
    case field_value::kind::null:
        return;
    case field_value::kind::integer:
        into.append(int_text(value.number).view());
        return;
    case field_value::kind::boolean:
        into.append(value.flag ? "true" : "false");
        return;
    case field_value::kind::text:
        into.append(value.text);
        return;
    case field_value::kind::list:
        // An empty list gives 0, which keeps it apart from a null.
        into.append(int_text(static_cast<std::int64_t>(value.items.size())).view());
        return;
    case field_value::kind::record:
        into.append(int_text(static_cast<std::int64_t>(value.members.size())).view());
        return;
    }
}
