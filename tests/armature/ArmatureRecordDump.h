// Writes every armature, animation and texture record of the data manager as
// text, sorted by name, so two decodes of one armature compare as strings.
#pragma once

#include <map>
#include <sstream>
#include <string>

#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"

namespace armaturetest {

// Numbers go out with the stream's default precision of six significant digits, so two values that
// differ only beyond that give the same text.
inline void dumpBase(std::ostringstream& out, const atelier::BaseData& d)
{
    out << " x=" << d.x << " y=" << d.y << " z=" << d.zOrder << " k=" << d.skewX << "," << d.skewY << " c=" << d.scaleX
        << "," << d.scaleY << " colour=" << d.hasColor << ":" << d.a << "," << d.r << "," << d.g << "," << d.b;
}

// Copies the entries into an ordered map, so the text does not depend on the order in which the
// manager's own containers yield them.
template <class M>
auto sorted(const M& map)
{
    std::map<std::string, decltype(map.begin()->second)> out;
    for (const auto& entry : map) {
        out.emplace(entry.first, entry.second);
    }
    return out;
}

// Reads whatever the singleton manager holds at the time of the call. To compare two decodes, take
// the first string, empty the manager, decode again and take the second. Named records are sorted,
// but displays, frames, contours and vertices keep their stored order, because they are reached by
// index and a change of order is a real difference.
inline std::string dumpRecords()
{
    using namespace atelier;
    std::ostringstream out;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (const auto& a : sorted(manager->getArmatureDatas())) {
        // The key and the record's own name are both written, so a record filed under another name
        // is noticed.
        out << "armature " << a.first << " name=" << a.second->name << " v=" << a.second->dataVersion << "\n";
        for (const auto& b : sorted(a.second->bones)) {
            out << " bone " << b.first << " parent=" << b.second->parentName;
            dumpBase(out, *b.second);
            out << "\n";
            for (DisplayData* display : b.second->displayDataList) {
                out << "  display " << display->displayType << " " << display->displayName;
                // The class decides here, not the type number, because a display of unknown type
                // is also held in a sprite record and then has a skin to write.
                if (auto* sprite = dynamic_cast<SpriteDisplayData*>(display)) {
                    dumpBase(out, sprite->skinData);
                }
                out << "\n";
            }
        }
    }
    for (const auto& a : sorted(manager->getAnimationDatas())) {
        out << "animation " << a.first << " name=" << a.second->name << "\n";
        for (const auto& m : sorted(a.second->movements)) {
            const MovementData* mv = m.second;
            out << " movement " << m.first << " dr=" << mv->duration << " sc=" << mv->scale
                << " to=" << mv->transitionFrames << " drTW=" << mv->tweenFrames << " lp=" << mv->loop
                << " twE=" << mv->easing << "\n";
            for (const auto& b : sorted(mv->boneMovements)) {
                out << "  bone " << b.first << " dl=" << b.second->delay << " sc=" << b.second->scale
                    << " dr=" << b.second->duration << "\n";
                for (FrameData* f : b.second->frames) {
                    out << "   frame fi=" << f->frameIndex << " dr=" << f->duration << " twE=" << f->easing
                        << " dI=" << f->displayIndex << " bd=" << f->blendFunc.src << "," << f->blendFunc.dst
                        << " tw=" << f->tweened << " evt=" << f->eventName << " twEP=";
                    // Each parameter is closed by a semicolon, so the count shows in the text too:
                    // two parameters 1 and 2 give "1;2;" and an empty list gives nothing.
                    for (float p : f->easingParams) {
                        out << p << ";";
                    }
                    dumpBase(out, *f);
                    out << "\n";
                }
            }
        }
    }
    for (const auto& t : sorted(manager->getTextureDatas())) {
        const TextureData* tx = t.second;
        out << "texture " << t.first << " " << tx->width << "x" << tx->height << " pivot=" << tx->pivotX << ","
            << tx->pivotY << "\n";
        // Each contour gets its own line, so the same vertices split differently between contours
        // do not compare equal.
        for (ContourData* c : tx->contours) {
            out << " contour";
            for (const fw::Vec2& v : c->vertices) {
                out << " (" << v.x << "," << v.y << ")";
            }
            out << "\n";
        }
    }
    return out.str();
}

} // namespace armaturetest
