/*
 * Turns fixture structs into bundle bytes or JSON text. On the binary side, the add methods encode
 * a section into a byte buffer according to the version and queue it; build() then lays out
 * header, table and queued sections, so content is fixed when it is added and offsets when it is
 * built. On the JSON side, the setters keep copies and mark which members were given, and build()
 * streams them through one RapidJSON writer in a single pass. Small free functions emit the
 * repeated JSON pieces and must be called in document order, since the writer cannot go back.
 * Input is not validated in either form.
 */
#include "ModelBundleWriter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstring>

namespace fw::test {

// Low byte first, built by shifting, so the result does not depend on the host's byte order:
// 0x1234 becomes 34 12.
void BundleBytes::u16(uint16_t v)
{
    u8(static_cast<uint8_t>(v & 0xff));
    u8(static_cast<uint8_t>(v >> 8));
}

void BundleBytes::u32(uint32_t v)
{
    // Shifts of 0, 8, 16 and 24 give the lowest byte first, so an offset of 23 is stored as 17 00
    // 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        u8(static_cast<uint8_t>((v >> shift) & 0xff));
    }
}

void BundleBytes::f32(float v)
{
    uint32_t bits;
    // Copies the bit pattern rather than converting the value, and avoids the undefined behaviour
    // of a pointer cast. -2.0f has the bits 0xC0000000 and ends up as 00 00 00 C0.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void BundleBytes::str(const std::string& s)
{
    // The length counts bytes and no terminator follows, so an empty string still takes four zero
    // bytes.
    u32(static_cast<uint32_t>(s.size()));
    _bytes.insert(_bytes.end(), s.begin(), s.end());
}

void BundleBytes::matrix(const Mat4& m)
{
    // Elements go out in the order Mat4 stores them, with no transposition and no count before
    // them.
    for (float v : m.m) {
        f32(v);
    }
}

std::string F3bWriter::version() const
{
    // The longest text, "255.255", takes eight bytes with its terminator, so it fits and is never
    // cut.
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", _major, _minor);
    return text;
}

// Compares the whole text, not a number: minor 10 gives "0.10", which does not match "0.1" and
// therefore gets the newest layout.
bool F3bWriter::isVersion(std::initializer_list<const char*> texts) const
{
    const std::string v = version();
    for (const char* t : texts) {
        if (v == t) {
            return true;
        }
    }
    return false;
}

void F3bWriter::addMeshes(const std::string& id, const std::vector<BundleMesh>& meshes)
{
    BundleBytes out;
    if (isVersion({"0.1", "0.2"})) {
        // An empty list falls back to a default mesh, so the section still holds its three counts,
        // each zero, instead of being empty.
        const BundleMesh first = meshes.empty() ? BundleMesh() : meshes.front();
        out.u32(static_cast<uint32_t>(first.attribs.size()));
        for (const BundleAttrib& a : first.attribs) {
            out.u32(a.usage);
            out.u32(a.size);
        }
        // Counts floats, not vertices: one position of three components is written as 3.
        out.u32(static_cast<uint32_t>(first.vertices.size()));
        for (float v : first.vertices) {
            out.f32(v);
        }
        // A named empty vector lets both branches of the choice be lvalues of one type, so the
        // reference binds to an existing vector without a copy or a temporary.
        const std::vector<uint16_t> none;
        const std::vector<uint16_t>& indices = first.parts.empty() ? none : first.parts.front().indices;
        out.u32(static_cast<uint32_t>(indices.size()));
        for (uint16_t i : indices) {
            out.u16(i);
        }
    } else {
        // Written as an exclusion so that "0.6" and every version without a layout of its own,
        // such as "0.7", get the boxes. "0.1" and "0.2" have already taken the other branch.
        const bool partBoxes = !isVersion({"0.3", "0.4", "0.5"});
        out.u32(static_cast<uint32_t>(meshes.size()));
        for (const BundleMesh& mesh : meshes) {
            out.u32(static_cast<uint32_t>(mesh.attribs.size()));
            for (const BundleAttrib& a : mesh.attribs) {
                out.u32(a.size);
                out.str(a.type);
                out.str(a.name);
            }
            out.u32(static_cast<uint32_t>(mesh.vertices.size()));
            for (float v : mesh.vertices) {
                out.f32(v);
            }
            out.u32(static_cast<uint32_t>(mesh.parts.size()));
            for (const BundlePart& part : mesh.parts) {
                out.str(part.id);
                out.u32(static_cast<uint32_t>(part.indices.size()));
                for (uint16_t i : part.indices) {
                    out.u16(i);
                }
                if (partBoxes) {
                    // Minimum corner, then maximum, 24 bytes in total. The box is written whatever
                    // `hasBox` says, because this layout has no mark for a part without one and
                    // the next part would otherwise be read from the wrong place.
                    for (float v : {part.box._min.x, part.box._min.y, part.box._min.z, part.box._max.x, part.box._max.y,
                                    part.box._max.z}) {
                        out.f32(v);
                    }
                }
            }
        }
    }
    addSection(id, kSectionMeshes, out.bytes());
}

void F3bWriter::addMaterials(const std::string& id, const std::vector<BundleMaterial>& materials)
{
    BundleBytes out;
    // A material without textures yields an empty path, so in "0.2" it still fills its place and
    // the entries stay in step with the count.
    auto firstPath = [](const BundleMaterial& m) { return m.textures.empty() ? std::string() : m.textures[0].path; };
    if (isVersion({"0.1"})) {
        // No count comes first in this layout: the section is one string, and with no materials it
        // is a string of length zero.
        out.str(materials.empty() ? std::string() : firstPath(materials.front()));
    } else if (isVersion({"0.2"})) {
        out.u32(static_cast<uint32_t>(materials.size()));
        for (const BundleMaterial& m : materials) {
            out.str(firstPath(m));
        }
    } else {
        out.u32(static_cast<uint32_t>(materials.size()));
        for (const BundleMaterial& m : materials) {
            out.str(m.id);
            // Fourteen zero floats keep the place of values that BundleMaterial does not carry.
            // The 56 bytes must stay, or the texture count after them would move.
            for (int i = 0; i < 14; ++i) {
                out.f32(0.0f);
            }
            out.u32(static_cast<uint32_t>(m.textures.size()));
            for (const BundleTexture& t : m.textures) {
                out.str(t.id);
                out.str(t.path);
                // Four more zero floats, 16 bytes, fill the gap between the path and the usage
                // string.
                for (int i = 0; i < 4; ++i) {
                    out.f32(0.0f);
                }
                out.str(t.usage);
                out.str(t.wrapU);
                out.str(t.wrapV);
            }
        }
    }
    addSection(id, kSectionMaterials, out.bytes());
}

// Appends one node and its whole subtree to `out`, depth first. The record has no length of its
// own, so a reader finds its end only by following the counts, and each count must match what is
// written after it.
void F3bWriter::writeNode(BundleBytes& out, const BundleNode& node) const
{
    out.str(node.id);
    // Written at every depth, unlike the JSON form, which gives the flag for top-level nodes
    // alone.
    out.u8(node.skeleton ? 1 : 0);
    out.matrix(node.transform);
    out.u32(static_cast<uint32_t>(node.parts.size()));
    for (const BundleNodePart& part : node.parts) {
        out.str(part.meshPartId);
        out.str(part.materialId);
        out.u32(static_cast<uint32_t>(part.bones.size()));
        for (const BundleBone& bone : part.bones) {
            out.str(bone.name);
            out.matrix(bone.pose);
        }
        out.u32(static_cast<uint32_t>(part.uvMappings.size()));
        for (const std::vector<uint32_t>& mapping : part.uvMappings) {
            out.u32(static_cast<uint32_t>(mapping.size()));
            for (uint32_t v : mapping) {
                out.u32(v);
            }
        }
    }
    // The child count closes the node's own fields and is present even when zero, which is what
    // ends the recursion for a reader. Children follow directly, each as a complete record.
    out.u32(static_cast<uint32_t>(node.children.size()));
    for (const BundleNode& child : node.children) {
        writeNode(out, child);
    }
}

void F3bWriter::addNodes(const std::string& id, const std::vector<BundleNode>& nodes)
{
    BundleBytes out;
    out.u32(static_cast<uint32_t>(nodes.size()));
    for (const BundleNode& node : nodes) {
        writeNode(out, node);
    }
    addSection(id, kSectionNodes, out.bytes());
}

// The layout is the same for every version. Links are written flat in the order given and are not
// checked against the bones or the root, so a link to an unknown parent is written too.
void F3bWriter::addSkin(const std::string& id, const BundleSkin& skin)
{
    BundleBytes out;
    out.str(skin.name);
    out.matrix(skin.bindShape);
    out.u32(static_cast<uint32_t>(skin.bones.size()));
    for (const BundleBone& bone : skin.bones) {
        out.str(bone.name);
        out.matrix(bone.pose);
    }
    out.str(skin.rootName);
    out.matrix(skin.rootTransform);
    out.u32(static_cast<uint32_t>(skin.links.size()));
    for (const BundleSkinLink& link : skin.links) {
        out.str(link.boneId);
        out.str(link.parentId);
        out.matrix(link.transform);
    }
    addSection(id, kSectionSkin, out.bytes());
}

void F3bWriter::addAnimations(const std::vector<BundleAnimation>& animations, const std::string& id)
{
    // Three independent properties of the layout: "0.3" is counted without flags, "0.4" is counted
    // with flags, and from "0.5" on keys have flags but the section has no count.
    const bool counted = isVersion({"0.3", "0.4"});
    const bool flagged = !isVersion({"0.1", "0.2", "0.3"});
    const bool namedByAnimation = !isVersion({"0.1", "0.2", "0.3", "0.4"});
    // Without a count a reader could not tell where a second animation starts, so further ones are
    // dropped. An empty list then gives a section with no bytes at all.
    const size_t count = counted ? animations.size() : (animations.empty() ? 0 : 1);

    BundleBytes out;
    if (counted) {
        out.u32(static_cast<uint32_t>(count));
    }
    for (size_t a = 0; a < count; ++a) {
        const BundleAnimation& anim = animations[a];
        out.str(anim.id);
        out.f32(anim.length);
        out.u32(static_cast<uint32_t>(anim.tracks.size()));
        for (const BundleTrack& track : anim.tracks) {
            out.str(track.bone);
            out.u32(static_cast<uint32_t>(track.keys.size()));
            for (const BundleKey& key : track.keys) {
                out.f32(key.time);
                // Without a flags byte nothing could announce a missing value, so the older
                // layouts write all three, taking the key's stored values even where its
                // has-fields are false.
                const bool rotation = !flagged || key.hasRotation;
                const bool scale = !flagged || key.hasScale;
                const bool translation = !flagged || key.hasTranslation;
                if (flagged) {
                    // Bit 1 is rotation, 2 scale and 4 translation, and the values follow in that
                    // same order. A key with rotation alone and `extraFlags` 0x80 gives 0x81.
                    // Extra bits change the byte only and add no values after it.
                    out.u8(static_cast<uint8_t>((rotation ? 1 : 0) | (scale ? 2 : 0) | (translation ? 4 : 0) |
                                                key.extraFlags));
                }
                if (rotation) {
                    for (float v : {key.rotation.x, key.rotation.y, key.rotation.z, key.rotation.w}) {
                        out.f32(v);
                    }
                }
                if (scale) {
                    for (float v : {key.scale.x, key.scale.y, key.scale.z}) {
                        out.f32(v);
                    }
                }
                if (translation) {
                    for (float v : {key.translation.x, key.translation.y, key.translation.z}) {
                        out.f32(v);
                    }
                }
            }
        }
    }
    std::string ref = id;
    // A given id wins over the derived name. Otherwise an animation "w" is referenced as
    // "wanimation" from "0.5" on, while older layouts, and an empty list in any layout, use
    // "animations".
    if (ref.empty()) {
        ref = namedByAnimation && !animations.empty() ? animations[0].id + "animation" : "animations";
    }
    addSection(ref, kSectionAnimations, out.bytes());
}

// Every other add method ends here. The content is copied, and neither the id nor the type is
// checked, so duplicates stay as separate entries.
void F3bWriter::addSection(const std::string& id, uint32_t type, const std::vector<uint8_t>& content)
{
    _sections.push_back(Section{id, type, content});
}

std::vector<uint8_t> F3bWriter::build() const
{
    // Header and table first, to know where the sections start.
    size_t offset = 4 + 2 + 4;
    // Each entry takes its id length, the id, the type and the offset. With one section named "m"
    // the first offset is 10 + 13 = 23. A change to the table fields written below must be
    // repeated in this sum.
    for (const Section& s : _sections) {
        offset += 4 + s.id.size() + 4 + 4;
    }
    BundleBytes out;
    out.raw({'F', '3', 'B', 0});
    out.u8(_major);
    out.u8(_minor);
    out.u32(static_cast<uint32_t>(_sections.size()));
    for (const Section& s : _sections) {
        out.str(s.id);
        out.u32(s.type);
        out.u32(static_cast<uint32_t>(offset));
        // From here `offset` is a running position: the size of each section moves it to the start
        // of the next, which holds because the contents are written in table order with no
        // padding.
        offset += s.content.size();
    }
    for (const Section& s : _sections) {
        out.raw(s.content);
    }
    return out.bytes();
}

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void key(JsonWriter& w, const char* name)
{
    w.Key(name);
}

void string(JsonWriter& w, const std::string& s)
{
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

// For short fixed lists. Widening a float to double is exact, so a reader that narrows the parsed
// number back gets the same float. Values must be finite, as RapidJSON's writer refuses NaN and
// infinity by default.
void numbers(JsonWriter& w, std::initializer_list<float> values)
{
    w.StartArray();
    for (float v : values) {
        w.Double(static_cast<double>(v));
    }
    w.EndArray();
}

// The counterpart of numbers() for lists whose length is known only at run time, which an
// initializer list cannot hold.
void floatArray(JsonWriter& w, const std::vector<float>& values)
{
    w.StartArray();
    for (float v : values) {
        w.Double(static_cast<double>(v));
    }
    w.EndArray();
}

void matrix(JsonWriter& w, const Mat4& m)
{
    floatArray(w, std::vector<float>(std::begin(m.m), std::end(m.m)));
}

void indexArray(JsonWriter& w, const std::vector<uint16_t>& indices)
{
    w.StartArray();
    for (uint16_t i : indices) {
        w.Uint(i);
    }
    w.EndArray();
}

// Writes the key as well as the array, so it must be called inside an open object. The numeric
// `usage` is left out, since the JSON form identifies an attribute by name.
void attributes(JsonWriter& w, const std::vector<BundleAttrib>& attribs)
{
    key(w, "attributes");
    w.StartArray();
    for (const BundleAttrib& a : attribs) {
        w.StartObject();
        key(w, "size");
        w.Uint(a.size);
        key(w, "type");
        string(w, a.type);
        key(w, "attribute");
        string(w, a.name);
        w.EndObject();
    }
    w.EndArray();
}

void node(JsonWriter& w, const BundleNode& n, bool topLevel)
{
    w.StartObject();
    key(w, "id");
    string(w, n.id);
    // Children are written with `topLevel` false and so have no "skeleton" member at all, rather
    // than one set to false.
    if (topLevel) {
        key(w, "skeleton");
        w.Bool(n.skeleton);
    }
    key(w, "transform");
    matrix(w, n.transform);
    // Empty parts, bones and children leave their member out instead of giving an empty array. UV
    // mappings are not written in this form.
    if (!n.parts.empty()) {
        key(w, "parts");
        w.StartArray();
        for (const BundleNodePart& p : n.parts) {
            w.StartObject();
            key(w, "meshpartid");
            string(w, p.meshPartId);
            key(w, "materialid");
            string(w, p.materialId);
            if (!p.bones.empty()) {
                key(w, "bones");
                w.StartArray();
                for (const BundleBone& b : p.bones) {
                    w.StartObject();
                    key(w, "node");
                    string(w, b.name);
                    key(w, "transform");
                    matrix(w, b.pose);
                    w.EndObject();
                }
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndArray();
    }
    if (!n.children.empty()) {
        key(w, "children");
        w.StartArray();
        for (const BundleNode& c : n.children) {
            node(w, c, false);
        }
        w.EndArray();
    }
    w.EndObject();
}

// The skin hierarchy below `id`, nested from the links in their order. A
// link naming its own ancestor would loop; `depth` stops it.
void skinNode(JsonWriter& w, const BundleSkin& skin, const std::string& id, const Mat4& transform, int depth)
{
    w.StartObject();
    key(w, "id");
    string(w, id);
    // The key is spelled "tansform" here, not "transform" as in node records, and the writer's
    // test looks it up under this spelling.
    key(w, "tansform");
    matrix(w, transform);
    // Children are collected before anything is written, so that a node without any gets no
    // "children" member. Links that cannot be reached from the root never appear here, although
    // the binary form lists them.
    std::vector<const BundleSkinLink*> children;
    for (const BundleSkinLink& link : skin.links) {
        // The root is depth 0, so an entry at depth 64 finds no children and the nesting ends
        // after 65 levels.
        if (link.parentId == id && depth < 64) {
            children.push_back(&link);
        }
    }
    if (!children.empty()) {
        key(w, "children");
        w.StartArray();
        for (const BundleSkinLink* link : children) {
            skinNode(w, skin, link->boneId, link->transform, depth + 1);
        }
        w.EndArray();
    }
    w.EndObject();
}

} // namespace

std::string F3tWriter::build() const
{
    // Both versions share the "mesh" and "animation" names and the single mesh, but their
    // materials differ and are told apart further down.
    const bool oldest = _version == "1.2" || _version == "0.2";
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();

    key(w, "version");
    if (_version == "1.2") {
        w.StartArray();
        w.Uint(1);
        w.Uint(2);
        w.EndArray();
    } else {
        string(w, _version);
    }

    // Whether a member appears depends on its setter having been called, not on its content: an
    // empty list that was set still gives an empty array.
    if (_hasMeshes && oldest) {
        key(w, "mesh");
        w.StartArray();
        if (!_meshes.empty()) {
            const BundleMesh& mesh = _meshes.front();
            w.StartObject();
            attributes(w, mesh.attribs);
            key(w, "body");
            w.StartArray();
            w.StartObject();
            key(w, "vertexsize");
            // The number of floats in "vertices", not of vertices or of bytes.
            w.Uint(static_cast<unsigned>(mesh.vertices.size()));
            key(w, "vertices");
            floatArray(w, mesh.vertices);
            const std::vector<uint16_t> none;
            const std::vector<uint16_t>& indices = mesh.parts.empty() ? none : mesh.parts.front().indices;
            key(w, "indexnum");
            w.Uint(static_cast<unsigned>(indices.size()));
            key(w, "indices");
            indexArray(w, indices);
            w.EndObject();
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    } else if (_hasMeshes) {
        key(w, "meshes");
        w.StartArray();
        for (const BundleMesh& mesh : _meshes) {
            w.StartObject();
            attributes(w, mesh.attribs);
            key(w, "vertices");
            floatArray(w, mesh.vertices);
            key(w, "parts");
            w.StartArray();
            for (const BundlePart& part : mesh.parts) {
                w.StartObject();
                key(w, "id");
                string(w, part.id);
                key(w, "indices");
                indexArray(w, part.indices);
                // `jsonBox` is tested first and so replaces the real box even when `hasBox` is
                // false. Its length is not checked, which lets a test write five numbers where a
                // box has six.
                if (!part.jsonBox.empty()) {
                    key(w, "aabb");
                    floatArray(w, part.jsonBox);
                } else if (part.hasBox) {
                    key(w, "aabb");
                    numbers(w, {part.box._min.x, part.box._min.y, part.box._min.z, part.box._max.x, part.box._max.y,
                                part.box._max.z});
                }
                w.EndObject();
            }
            w.EndArray();
            // The array is left empty because its presence alone matters here; the numbers are in
            // the parts.
            if (mesh.jsonHasBox) {
                key(w, "aabb");
                w.StartArray();
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndArray();
    }

    if (_hasMaterials && _version == "1.2") {
        key(w, "material");
        w.StartArray();
        if (!_materials.empty()) {
            const BundleMaterial& m = _materials.front();
            w.StartObject();
            key(w, "base");
            w.StartArray();
            w.StartObject();
            key(w, "filename");
            // A material without textures still gets its entry, with an empty file name.
            string(w, m.textures.empty() ? std::string() : m.textures.front().path);
            w.EndObject();
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    } else if (_hasMaterials && _version == "0.2") {
        // One entry per texture, all of them of the one material.
        key(w, "material");
        w.StartArray();
        if (!_materials.empty()) {
            for (const BundleTexture& t : _materials.front().textures) {
                w.StartObject();
                key(w, "textures");
                string(w, t.path);
                w.EndObject();
            }
        }
        w.EndArray();
    } else if (_hasMaterials) {
        key(w, "materials");
        w.StartArray();
        for (const BundleMaterial& m : _materials) {
            w.StartObject();
            key(w, "id");
            string(w, m.id);
            if (!m.textures.empty()) {
                key(w, "textures");
                w.StartArray();
                // The texture's own id is not written in this form.
                for (const BundleTexture& t : m.textures) {
                    w.StartObject();
                    key(w, "filename");
                    string(w, t.path);
                    key(w, "type");
                    string(w, t.usage);
                    key(w, "wrapModeU");
                    string(w, t.wrapU);
                    key(w, "wrapModeV");
                    string(w, t.wrapV);
                    w.EndObject();
                }
                w.EndArray();
            }
            w.EndObject();
        }
        w.EndArray();
    }

    if (_hasNodes) {
        key(w, "nodes");
        w.StartArray();
        for (const BundleNode& n : _nodes) {
            node(w, n, true);
        }
        w.EndArray();
    }

    // The array has two elements of different shape: an object with the bones, then the root of
    // the hierarchy. The skin's name and bind shape are not written.
    if (_hasSkin) {
        key(w, "skin");
        w.StartArray();
        w.StartObject();
        key(w, "bones");
        w.StartArray();
        for (const BundleBone& b : _skin.bones) {
            w.StartObject();
            key(w, "node");
            string(w, b.name);
            key(w, "bindshape");
            matrix(w, b.pose);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        skinNode(w, _skin, _skin.rootName, _skin.rootTransform, 0);
        w.EndArray();
    }

    if (_hasAnimations) {
        // The name is the only difference between versions here; unlike the binary form, every
        // layout takes any number of animations.
        key(w, oldest ? "animation" : "animations");
        w.StartArray();
        for (const BundleAnimation& a : _animations) {
            w.StartObject();
            key(w, "id");
            string(w, a.id);
            key(w, "length");
            w.Double(static_cast<double>(a.length));
            key(w, "bones");
            w.StartArray();
            for (const BundleTrack& t : a.tracks) {
                w.StartObject();
                key(w, "boneId");
                string(w, t.bone);
                // A track without keys leaves the member out.
                if (!t.keys.empty()) {
                    key(w, "keyframes");
                    w.StartArray();
                    for (const BundleKey& k : t.keys) {
                        w.StartObject();
                        key(w, "keytime");
                        w.Double(static_cast<double>(k.time));
                        // Values that a key lacks are left out, so no flags are needed and
                        // `extraFlags` has no effect here.
                        if (k.hasTranslation) {
                            key(w, "translation");
                            numbers(w, {k.translation.x, k.translation.y, k.translation.z});
                        }
                        if (k.hasRotation) {
                            key(w, "rotation");
                            numbers(w, {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w});
                        }
                        if (k.hasScale) {
                            key(w, "scale");
                            numbers(w, {k.scale.x, k.scale.y, k.scale.z});
                        }
                        w.EndObject();
                    }
                    w.EndArray();
                }
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    }

    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace fw::test
