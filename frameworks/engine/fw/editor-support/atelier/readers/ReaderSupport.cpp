/*
 * Matches XML attributes against a reader's list of options and stores each value through the
 * option's typed pointer, so a reader declares its fields instead of parsing them. It also turns a
 * resource reference into a file name.
 */
#include "editor-support/atelier/readers/ReaderSupport.h"

#include <tinyxml2.h>

#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "platform/AssetName.h"

namespace atelier {

namespace {

// The visitor for an option's field: the pointer type held by the variant selects the overload,
// and so how the text is parsed.
struct StoreXmlValue {
    const char* text;
    void operator()(bool* field) const { *field = xmlvalue::flag(text); }
    void operator()(int32_t* field) const { *field = xmlvalue::integer(text); }
    void operator()(uint8_t* field) const { *field = xmlvalue::byte(text); }
    void operator()(float* field) const { *field = xmlvalue::number(text); }
    void operator()(std::string* field) const { *field = text ? text : ""; }
    void operator()(const XmlChoice* choice) const
    {
        if (!text) {
            return;
        }
        // Counting starts at `first`: with words Vertical, Horizontal and first 1, "Horizontal"
        // stores 2.
        int32_t place = choice->first;
        for (const char* word : choice->words) {
            if (is(text, word)) {
                *choice->field = place;
                return;
            }
            ++place;
        }
    }
};

} // namespace

bool readXmlOption(const char* name, const char* value, std::initializer_list<XmlOption> options)
{
    // The first option with the name takes the value; a later one of the same name is not reached.
    for (const XmlOption& option : options) {
        if (is(name, option.name)) {
            std::visit(StoreXmlValue{value}, option.field);
            return true;
        }
    }
    return false;
}

std::string referencedFilePath(const ResourceRefTable* file)
{
    return fw::referencedFileName("ATLoader", file && file->path() ? file->path()->str() : std::string());
}

void readXmlOptions(const tinyxml2::XMLElement* element, std::initializer_list<XmlOption> options)
{
    for (const tinyxml2::XMLAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next()) {
        readXmlOption(a->Name(), a->Value(), options);
    }
}

} // namespace atelier
