/*
 * Gives translators typed access to the values of abstract nodes. The single-value getters parse
 * an atom's text, the vector getters run the same float parser over a range of nodes, and
 * passValidateProperty tries the getters on scratch variables to check a property before its
 * values are used. processNode hands an object node to the translator that PATranslateManager has
 * for it.
 */
#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/NumberCast.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"

namespace fw {

namespace {

// The type is checked before the cast; the pointer returned refers into the node and lives no
// longer than it.
const std::string* atomText(const PAAbstractNode& node)
{
    if (node.type != PAAbstractNodeType::ATOM) {
        return nullptr;
    }
    return &static_cast<const PAAtomAbstractNode&>(node).value;
}

// Reads up to maxEntries floats into components; the count read, or -1 when
// a value failed.
int readFloats(PAScriptTranslator::Iterator i, PAScriptTranslator::Iterator end, float* const* components, int count,
               int maxEntries)
{
    int n = 0;
    while (i != end && n < maxEntries) {
        float value = 0.0f;
        if (!PAScriptTranslator::getFloat(**i, &value)) {
            return -1;
        }
        // Values beyond the last component are still parsed and counted, so a bad one fails the
        // whole read.
        if (n < count) {
            *components[n] = value;
        }
        ++n;
        ++i;
    }
    return n;
}

// Succeeds when maxEntries values were read or each component got one. For a Vec3, the values "1
// 2" succeed with maxEntries 2 and leave z as it was, but fail with maxEntries 3. Components read
// before a failure stay written.
bool readVector(PAScriptTranslator::Iterator i, PAScriptTranslator::Iterator end, float* const* components, int count,
                int maxEntries)
{
    const int n = readFloats(i, end, components, count, maxEntries);
    return n >= 0 && (n == maxEntries || n >= count);
}

} // namespace

// The numbers are read with the C library's strto* functions: they take the
// same leading text as formatted input, but an integer out of range is
// clamped instead of being undefined.
bool PAScriptTranslator::getFloat(const PAAbstractNode& node, float* result)
{
    const std::string* text = atomText(node);
    if (!text) {
        return false;
    }
    const char* begin = text->c_str();
    char* stop = nullptr;
    const float value = std::strtof(begin, &stop);
    // No number at the start of the text. "5px" reads as 5, but "px5" fails here and leaves result
    // untouched.
    if (stop == begin) {
        return false;
    }
    *result = value;
    return true;
}

bool PAScriptTranslator::getInt(const PAAbstractNode& node, int* result)
{
    const std::string* text = atomText(node);
    if (!text) {
        return false;
    }
    const char* begin = text->c_str();
    char* stop = nullptr;
    const long long value = std::strtoll(begin, &stop, 10);
    if (stop == begin) {
        return false;
    }
    *result = saturatingCast<int>(value);
    return true;
}

bool PAScriptTranslator::getUInt(const PAAbstractNode& node, unsigned int* result)
{
    const std::string* text = atomText(node);
    if (!text) {
        return false;
    }
    const char* begin = text->c_str();
    char* stop = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // make a valid number clamp.
    errno = 0;
    const unsigned long long value = std::strtoull(begin, &stop, 10);
    if (stop == begin) {
        return false;
    }
    // A negative number wraps, as unsigned formatted input does; a positive
    // one beyond the range clamps.
    const bool negative = text->find('-') < static_cast<size_t>(stop - begin);
    // With a 32-bit unsigned int, "-2" wraps to 4294967294 and "5000000000" clamps to 4294967295.
    // The sign is looked for only in the part that was parsed: "5-3" reads as a positive 5.
    if (!negative && (errno == ERANGE || value > UINT_MAX)) {
        *result = UINT_MAX;
    } else {
        *result = static_cast<unsigned int>(value);
    }
    return true;
}

// The return value tells only whether the node is an atom. The text must be exactly "true" to give
// true; "True", "1" or any other text gives false without an error.
bool PAScriptTranslator::getBoolean(const PAAbstractNode& node, bool* result)
{
    const std::string* text = atomText(node);
    if (!text) {
        return false;
    }
    *result = *text == "true";
    return true;
}

// The comparison is exact, case included, and an empty list matches nothing.
bool PAScriptTranslator::isAny(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

bool PAScriptTranslator::getString(const PAAbstractNode& node, std::string* result)
{
    const std::string* text = atomText(node);
    if (!text) {
        return false;
    }
    *result = *text;
    return true;
}

bool PAScriptTranslator::getVector2(Iterator i, Iterator end, Vec2* result, int maxEntries)
{
    float* const components[] = {&result->x, &result->y};
    return readVector(i, end, components, 2, maxEntries);
}

bool PAScriptTranslator::getVector3(Iterator i, Iterator end, Vec3* result, int maxEntries)
{
    float* const components[] = {&result->x, &result->y, &result->z};
    return readVector(i, end, components, 3, maxEntries);
}

bool PAScriptTranslator::getVector4(Iterator i, Iterator end, Vec4* result, int maxEntries)
{
    float* const components[] = {&result->x, &result->y, &result->z, &result->w};
    return readVector(i, end, components, 4, maxEntries);
}

// The script order is w, x, y, z, so "1 0 0 0" is the identity rotation.
bool PAScriptTranslator::getQuaternion(Iterator i, Iterator end, Quaternion* result, int maxEntries)
{
    float* const components[] = {&result->w, &result->x, &result->y, &result->z};
    return readVector(i, end, components, 4, maxEntries);
}

bool PAScriptTranslator::passValidateProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                                              const std::string& keyword, PAValidateType type)
{
    // An empty list has to be turned away first, because front() below needs an element.
    if (!passValidatePropertyNotEmpty(compiler, prop)) {
        return false;
    }
    const PAAbstractNodeList& values = prop->values;
    const PAAbstractNode& first = *values.front();
    const size_t count = values.size();
    switch (type) {
    case PAValidateType::REAL: {
        float value = 0.0f;
        return count <= 1 && getFloat(first, &value);
    }
    // Any atom can be read as a boolean, so the node type is all there is to check.
    case PAValidateType::BOOL:
        return count <= 1 && first.type == PAAbstractNodeType::ATOM;
    case PAValidateType::UINT: {
        unsigned int value = 0;
        return count <= 1 && getUInt(first, &value);
    }
    case PAValidateType::INT: {
        int value = 0;
        return count <= 1 && getInt(first, &value);
    }
    // Only the count is checked; getString still refuses a node that is not an atom.
    case PAValidateType::STRING:
        return count <= 1;
    // The getter stops after two values and would not notice a third, hence the exact count.
    case PAValidateType::VECTOR2: {
        Vec2 value;
        return count == 2 && getVector2(values.begin(), values.end(), &value, 2);
    }
    case PAValidateType::VECTOR3: {
        Vec3 value;
        return count == 3 && getVector3(values.begin(), values.end(), &value, 3);
    }
    case PAValidateType::VECTOR4: {
        Vec4 value;
        return count == 4 && getVector4(values.begin(), values.end(), &value, 4);
    }
    // Three or four values pass without being parsed, so a caller must still check the result of
    // the getter it reads them with.
    case PAValidateType::COLOUR:
        return count == 3 || count == 4;
    case PAValidateType::QUATERNION: {
        Quaternion value;
        return count == 4 && getQuaternion(values.begin(), values.end(), &value, 4);
    }
    }
    // Each case above returns, so only a type without a case gets here, and it passes on being
    // non-empty alone.
    return true;
}

bool PAScriptTranslator::passValidatePropertyNotEmpty(PAScriptCompiler* /*compiler*/, PAPropertyAbstractNode* prop)
{
    return !prop->values.empty();
}

// The limit is inclusive, and a property without values passes.
bool PAScriptTranslator::passValidatePropertyNumberOfValues(PAScriptCompiler* /*compiler*/,
                                                            PAPropertyAbstractNode* prop,
                                                            const std::string& /*keyword*/, unsigned short max)
{
    return prop->values.size() <= max;
}

// Both bounds are inclusive: with 2 and 3, two or three values pass.
bool PAScriptTranslator::passValidatePropertyNumberOfValuesRange(PAScriptCompiler* /*compiler*/,
                                                                 PAPropertyAbstractNode* prop,
                                                                 const std::string& /*keyword*/, unsigned short min,
                                                                 unsigned short max)
{
    const size_t count = prop->values.size();
    return count >= min && count <= max;
}

// Atoms, properties, null and abstract objects are skipped. This does not descend into children; a
// translator has to handle those of its own node.
void PAScriptTranslator::processNode(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT) {
        return;
    }
    if (static_cast<PAObjectAbstractNode*>(node)->abstract) {
        return;
    }
    // An object without a translator is ignored along with everything inside it.
    if (PAScriptTranslator* translator = PATranslateManager::getInstance()->getTranslator(node)) {
        translator->translate(compiler, node);
    }
}

} // namespace fw
