// Values of the scroll and list view readers that files may hold out of range.
#pragma once

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

#include "base/NumberCast.h"
#include "editor-support/atelier/loader/LayoutTables_generated.h"
#include "editor-support/atelier/readers/XmlValues.h"
#include "ui/scrollviews/ScrollView.h"

namespace atelier {

// A direction the view does not know scrolls neither way.
inline fw::ui::ScrollView::Direction scrollDirection(int value)
{
    return value >= 0 && value <= 3 ? static_cast<fw::ui::ScrollView::Direction>(value)
                                    : fw::ui::ScrollView::Direction::NONE;
}

// The inner container size of the editor's XML: (200, 300) unless given.
inline SizeStruct xmlInnerSize(const tinyxml2::XMLElement* objectData)
{
    float width = 200.0f, height = 300.0f;
    for (const tinyxml2::XMLElement* child = objectData->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Name(), "InnerNodeSize") != 0) {
            continue;
        }
        for (const tinyxml2::XMLAttribute* at = child->FirstAttribute(); at; at = at->Next()) {
            if (std::strcmp(at->Name(), "Width") == 0) {
                width = xmlvalue::number(at->Value());
            } else if (std::strcmp(at->Name(), "Height") == 0) {
                height = xmlvalue::number(at->Value());
            }
        }
    }
    return SizeStruct(width, height);
}

} // namespace atelier
