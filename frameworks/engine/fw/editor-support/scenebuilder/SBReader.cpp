/*
 * Turns a binary SceneBuilder document into a node tree and fills an animation manager with its
 * sequences, keyframes and outlets. loadData sets the data and the owner, then readDocument takes
 * header, string table, sequence list and node records in that order, because later parts need the
 * script flag and the strings read earlier. Reads share one cursor and one lasting _failed flag:
 * after the first bad read the decoders give zero or empty values, the loops stop and the document
 * yields null. readNode hands this reader to the loader registered for each class name, which
 * reads the node's properties.
 */
#include "editor-support/scenebuilder/SBReader.h"

#include <climits>
#include <cstring>
#include <map>
#include <utility>

#include "2d/Node.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/fwLog.h"
#include "editor-support/scenebuilder/NodeLoader.h"
#include "editor-support/scenebuilder/NodeLoaderLibrary.h"
#include "editor-support/scenebuilder/NodeLoaderListener.h"
#include "editor-support/scenebuilder/SBDefinitions.h"
#include "editor-support/scenebuilder/SBFile.h"
#include "editor-support/scenebuilder/SBKeyframe.h"
#include "editor-support/scenebuilder/SBMemberVariableAssigner.h"
#include "editor-support/scenebuilder/SBSelectorResolver.h"
#include "editor-support/scenebuilder/SBSequence.h"
#include "editor-support/scenebuilder/SBSequenceProperty.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace scenebuilder {

namespace {

// One value for the whole process: a change reaches readers that already exist.
float s_resolutionScale = 1.0f;

const std::set<std::string>& emptyNames()
{
    // Static, so that getAnimatedPropertyNames can return a reference that stays valid when no
    // node is being read.
    static const std::set<std::string> names;
    return names;
}

// Tag bytes of the float encoding.
enum FloatEncoding : unsigned char {
    FloatZero = 0,
    FloatOne = 1,
    FloatMinusOne = 2,
    FloatHalf = 3,
    FloatInteger = 4,
};

// Clears the user object of the node and of every descendant.
void clearUserObjects(fw::Node* node)
{
    node->setUserObject(nullptr);
    for (fw::Node* child : node->getChildren()) {
        clearUserObjects(child);
    }
}

} // namespace

void SBReader::setResolutionScale(float scale)
{
    s_resolutionScale = scale;
}

float SBReader::getResolutionScale()
{
    return s_resolutionScale;
}

// Only the library is retained. The assigner, resolver and listener are kept as plain pointers, so
// they have to outlive the reader.
SBReader::SBReader(NodeLoaderLibrary* library, SBMemberVariableAssigner* assigner, SBSelectorResolver* resolver,
                   NodeLoaderListener* listener)
    : _nodeLoaderLibrary(library), _nodeLoaderListener(listener), _memberVariableAssigner(assigner),
      _selectorResolver(resolver)
{
    if (_nodeLoaderLibrary != nullptr) {
        _nodeLoaderLibrary->retain();
    }
    init();
}

// Makes a reader one document level deeper that shares the other's library, helpers and root path.
// It gets its own animation manager and takes neither the data nor the owner; a null reader gives
// the same state as the default constructor.
SBReader::SBReader(SBReader* reader)
{
    if (reader != nullptr) {
        // This is a copy of the set: sheets the new reader loads later are not recorded in the
        // reader it came from.
        _loadedSpriteSheets = reader->_loadedSpriteSheets;
        _nodeLoaderLibrary = reader->_nodeLoaderLibrary;
        if (_nodeLoaderLibrary != nullptr) {
            _nodeLoaderLibrary->retain();
        }
        _memberVariableAssigner = reader->_memberVariableAssigner;
        _selectorResolver = reader->_selectorResolver;
        _nodeLoaderListener = reader->_nodeLoaderListener;
        _sbRootPath = reader->_sbRootPath;
        _documentDepth = reader->_documentDepth + 1;
    }
    init();
}

SBReader::SBReader()
{
    init();
}

void SBReader::init()
{
    // The reference from new belongs to the reader and is given back in the destructor or when
    // setAnimationManager replaces the manager.
    _animationManager = new SBAnimationManager();
    _animationManager->setRootContainerSize(fw::Director::getInstance()->getWinSize());
}

SBReader::~SBReader()
{
    if (_owner != nullptr) {
        _owner->release();
    }
    if (_nodeLoaderLibrary != nullptr) {
        _nodeLoaderLibrary->release();
    }
    if (_animationManager != nullptr) {
        _animationManager->release();
    }
}

// Null is accepted here and in the destructor, but the loading methods use the manager unchecked,
// so one must be set before a load.
void SBReader::setAnimationManager(SBAnimationManager* manager)
{
    fw::assignRetained(_animationManager, manager);
}

void SBReader::setOwner(fw::Ref* owner)
{
    fw::assignRetained(_owner, owner);
}

// The set exists only while readNode works on one node's own record. The returned reference must
// not be kept beyond that, as the set is destroyed before the node's children are read.
const std::set<std::string>& SBReader::getAnimatedPropertyNames() const
{
    return _animatedProps != nullptr ? *_animatedProps : emptyNames();
}

// Keeps the shared buffer alive, since _bytes points into it, and puts the cursor back to the
// start. Null data leaves a size of 0, which checkHeader turns down.
void SBReader::setData(std::shared_ptr<fw::Data> data)
{
    _data = std::move(data);
    _bytes = _data != nullptr ? _data->getBytes() : nullptr;
    // Positions are 32-bit: a larger buffer is refused as a whole.
    _size = (_data != nullptr && _bytes != nullptr && _data->getSize() <= INT32_MAX) ? _data->getSize() : 0;
    _currentByte = 0;
    _currentBit = 0;
    _failed = false;
}

// -- Decoding ---------------------------------------------------------------

int SBReader::readBit()
{
    // Once set, _failed makes every later bit read as 0 without moving the cursor, so callers may
    // check it after several reads instead of after each one.
    if (_failed || _currentByte < 0 || _currentByte >= _size) {
        _failed = true;
        return 0;
    }
    // Bits are taken from the lowest to the highest within a byte: 0x14 is read as 0, 0, 1, 0, 1,
    // 0, 0, 0.
    const int bit = (_bytes[_currentByte] >> _currentBit) & 1;
    if (++_currentBit >= 8) {
        _currentBit = 0;
        ++_currentByte;
    }
    return bit;
}

void SBReader::alignToByte()
{
    if (_currentBit != 0) {
        _currentBit = 0;
        ++_currentByte;
    }
}

// Reads an Elias gamma number: n zero bits, a one bit, then n more bits below that leading one.
// Byte 0x14 gives two zeros, the one, then 0 and 1, so the number grows 1, 2, 5. A valid number is
// at least 1, which leaves 0 free to mean failure.
uint32_t SBReader::readGamma()
{
    int zeros = 0;
    while (readBit() == 0) {
        // A failed readBit also returns 0, so without this check the end of the data would be
        // counted as more zero bits.
        if (_failed) {
            return 0;
        }
        // A number of more than 32 bits is no 32-bit value.
        if (++zeros > 31) {
            _failed = true;
            return 0;
        }
    }
    if (_failed) {
        return 0;
    }
    uint32_t number = 1;
    for (int i = 0; i < zeros; ++i) {
        number = (number << 1) | static_cast<uint32_t>(readBit());
    }
    // Numbers are padded to a whole byte. Three zeros make 7 bits and take one byte, four make 9
    // bits and take two. readByte ignores _currentBit and relies on this step.
    alignToByte();
    return _failed ? 0 : number;
}

unsigned char SBReader::readByte()
{
    if (_failed || _currentByte < 0 || _currentByte >= _size) {
        _failed = true;
        return 0;
    }
    return _bytes[_currentByte++];
}

bool SBReader::readBool()
{
    return readByte() != 0;
}

// Maps the gamma number, which starts at 1, to a range that includes 0. Unsigned subtracts one: 5
// becomes 4. Signed alternates: 1 is 0, 2 is -1, 3 is 1, 4 is -2 and 5 is 2.
int SBReader::readInt(bool isSigned)
{
    const uint32_t number = readGamma();
    // Only a failed read gives 0; the caller tells it from a stored 0 by looking at _failed.
    if (number == 0) {
        return 0;
    }
    if (!isSigned) {
        // Numbers above 2^31 come out negative here. Callers that need a count or an index cast
        // the result back to uint32_t, which restores the large value.
        return static_cast<int>(number - 1);
    }
    if ((number & 1u) != 0) {
        return static_cast<int>((number - 1) / 2);
    }
    return -static_cast<int>(number / 2);
}

float SBReader::readFloat()
{
    const unsigned char tag = readByte();
    switch (tag) {
    case FloatZero:
        return 0.0f;
    case FloatOne:
        return 1.0f;
    case FloatMinusOne:
        return -1.0f;
    case FloatHalf:
        return 0.5f;
    case FloatInteger:
        return static_cast<float>(readInt(true));
    // Any tag above 4 means that four raw bytes follow, lowest byte first: 00 00 80 3F gives the
    // word 0x3F800000, which is 1.0. The tag itself is not part of the value.
    default: {
        if (_failed || _size - _currentByte < 4) {
            _failed = true;
            return 0.0f;
        }
        const unsigned char* p = _bytes + _currentByte;
        const uint32_t word = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        _currentByte += 4;
        float value;
        // Copying the bits avoids reading the integer through a float pointer, which the
        // language's aliasing rules forbid.
        std::memcpy(&value, &word, sizeof value);
        return value;
    }
    }
}

// The length takes two bytes, high byte first: 01 02 announces 258 bytes. If fewer remain, the
// read fails and nothing is copied.
std::string SBReader::readUTF8()
{
    const int high = readByte();
    const int low = readByte();
    const int length = (high << 8) | low;
    if (_failed || _size - _currentByte < length) {
        _failed = true;
        return std::string();
    }
    const char* text = reinterpret_cast<const char*>(_bytes + _currentByte);
    // The cursor passes the full stored length even when the text is cut at a zero byte, so the
    // next read starts at the right place.
    _currentByte += length;
    // The text ends at its first zero byte.
    const void* zero = std::memchr(text, 0, static_cast<size_t>(length));
    const size_t kept =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - text) : static_cast<size_t>(length);
    return std::string(text, kept);
}

std::string SBReader::readIndexedString()
{
    const uint32_t index = static_cast<uint32_t>(readInt(false));
    // _failed has to be checked as well as the range: a failed readInt gives 0, which would
    // otherwise return the first string.
    if (_failed || index >= _stringCache.size()) {
        _failed = true;
        return std::string();
    }
    return _stringCache[index];
}

// -- Document -----------------------------------------------------------------

fw::Node* SBReader::loadFile(const char* fileName)
{
    return loadFile(fileName, nullptr);
}

fw::Node* SBReader::loadFile(const char* fileName, fw::Ref* owner)
{
    return loadFile(fileName, owner, fw::Director::getInstance()->getWinSize());
}

fw::Node* SBReader::loadFile(const char* fileName, fw::Ref* owner, const fw::Size& parentSize)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return nullptr;
    }
    std::string path = fileName;
    // The comparison is case-sensitive: "menu" and "menu.SBI" both get the ending added,
    // "menu.sbi" stays as it is.
    if (!hasSuffix(path, ".sbi")) {
        path += ".sbi";
    }
    fw::FileUtils* files = fw::FileUtils::getInstance();
    auto data = std::make_shared<fw::Data>(files->getDataFromFile(files->fullPathForFilename(path)));
    return loadData(std::move(data), owner, parentSize);
}

fw::Node* SBReader::loadData(std::shared_ptr<fw::Data> data, fw::Ref* owner, const fw::Size& parentSize)
{
    if (_used) {
        // A second document gets a manager of its own: the first one's
        // sequences and root stay with the first document.
        auto* manager = new SBAnimationManager();
        setAnimationManager(manager);
        // Gives back the reference from new; the one taken by setAnimationManager keeps the
        // manager alive.
        manager->release();
    }
    _used = true;
    setData(std::move(data));
    setOwner(owner);
    _animationManager->setRootContainerSize(parentSize);
    _animationManager->setOwner(_owner);

    auto map = std::make_shared<AnimationManagerMap>();
    fw::Node* root = readDocument(true, map);
    // An id of -1 means that no sequence starts by itself. The tween duration of 0 asks for a
    // start without a blend.
    if (root != nullptr && _animationManager->getAutoPlaySequenceId() != -1) {
        _animationManager->runAnimationsForSequenceIdTweenDuration(_animationManager->getAutoPlaySequenceId(), 0.0f);
    }
    if (root != nullptr) {
        for (auto& entry : *map) {
            // Each document root carries its manager as user object. This has to come after
            // readDocument, whose cleanup clears the user objects of the whole tree.
            entry.first->setUserObject(entry.second);
            if (_scriptControlled) {
                _nodesWithAnimationManagers.pushBack(entry.first);
                _animationManagersForNodes.pushBack(entry.second);
            }
        }
    }
    return root;
}

// Reads one complete document and enters its root with its manager into the map, which may already
// hold roots of other documents. On failure the entries added during the node read are taken out
// again, and null is returned.
fw::Node* SBReader::readDocument(bool cleanUp, std::shared_ptr<AnimationManagerMap> animationManagerMap)
{
    // A document is being read until this call returns, however it ends.
    struct Reading {
        bool& flag;
        bool before;
        ~Reading() { flag = before; }
    } reading{_reading, _reading};
    _reading = true;
    // One reader may read several documents: indices resolve against this
    // document's strings only.
    _stringCache.clear();
    _currentByte = 0;
    _currentBit = 0;
    _failed = false;
    if (animationManagerMap == nullptr) {
        animationManagerMap = std::make_shared<AnimationManagerMap>();
    }
    // Roots of nested documents entered during a read that then fails would
    // be left in the shared map after their trees are gone.
    const std::vector<fw::Node*> keysBefore = animationManagerMap->keys();

    fw::Node* root = nullptr;
    // The order is fixed by the format: sequence names are indices into the string table, and the
    // header's script flag decides how many strings each node record holds.
    if (checkHeader() && readStringTable() && readSequenceList()) {
        _animationManagerMap = animationManagerMap;
        root = readNode(nullptr, 0);
        if (_failed) {
            root = nullptr;
        }
    }
    if (root == nullptr) {
        if (_animationManagerMap == animationManagerMap) {
            for (fw::Node* key : animationManagerMap->keys()) {
                bool kept = false;
                for (fw::Node* old : keysBefore) {
                    kept = kept || old == key;
                }
                if (!kept) {
                    animationManagerMap->erase(key);
                }
            }
        }
        // The root of a failed read is not kept alive by anyone.
        _animationManager->setRootNode(nullptr);
        return nullptr;
    }
    animationManagerMap->insert(root, _animationManager);
    if (cleanUp) {
        clearUserObjects(root);
    }
    return root;
}

bool SBReader::checkHeader()
{
    if (_bytes == nullptr || _size == 0) {
        return false;
    }
    // The four bytes are put together lowest first, so the comparison does not depend on the byte
    // order of the machine.
    uint32_t magic = 0;
    for (int i = 0; i < 4; ++i) {
        magic |= static_cast<uint32_t>(readByte()) << (8 * i);
    }
    if (_failed || magic != kMagic) {
        return false;
    }
    const int version = readInt(false);
    if (_failed) {
        return false;
    }
    // The version must match exactly; older documents are refused just like newer ones.
    if (version != kVersion) {
        fw::log("WARNING! Incompatible sbi file version (file: %d reader: %d)", version, kVersion);
        return false;
    }
    _scriptControlled = readBool();
    _animationManager->setScriptControlled(_scriptControlled);
    return !_failed;
}

bool SBReader::readStringTable()
{
    const uint32_t count = static_cast<uint32_t>(readInt(false));
    // The count comes from the document and can be huge, but the loop ends with the first string
    // that runs past the data. Nothing is reserved from the count beforehand.
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        _stringCache.push_back(readUTF8());
    }
    return !_failed;
}

bool SBReader::readSequenceList()
{
    const uint32_t count = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        SBSequence* sequence = SBSequence::create();
        sequence->setDuration(readFloat());
        sequence->setName(readIndexedString());
        sequence->setSequenceId(readInt(false));
        // Read as signed, as is the autoplay id below, so that -1 can be stored: it is the gamma
        // number 2.
        sequence->setNextSequenceId(readInt(true));
        readCallbackKeyframesForSeq(sequence);
        readSoundKeyframesForSeq(sequence);
        // A sequence with an incomplete record is not handed to the manager.
        if (!_failed) {
            _animationManager->getSequences().pushBack(sequence);
        }
    }
    _animationManager->setAutoPlaySequenceId(readInt(true));
    return !_failed;
}

template <class ReadValue>
SBSequenceProperty* SBReader::readValueChannel(ReadValue readValue)
{
    // Reads a count, then a time and a value for each keyframe, with readValue decoding the value.
    // An empty channel gives null, and the callers then leave the sequence's channel untouched.
    const uint32_t count = static_cast<uint32_t>(readInt(false));
    if (count == 0 || _failed) {
        return nullptr;
    }
    SBSequenceProperty* channel = SBSequenceProperty::create();
    for (uint32_t i = 0; i < count && !_failed; ++i) {
        const float time = readFloat();
        fw::Value value = readValue();
        // Checked before the keyframe is made, so a half-read value never enters the channel.
        if (_failed) {
            break;
        }
        SBKeyframe* keyframe = SBKeyframe::create();
        keyframe->setTime(time);
        keyframe->setValue(std::move(value));
        channel->getKeyframes().pushBack(keyframe);
    }
    return channel;
}

// Stores each callback as a list of name and target kind. The return value is true even after a
// bad read; readSequenceList looks at _failed instead.
bool SBReader::readCallbackKeyframesForSeq(SBSequence* sequence)
{
    SBSequenceProperty* channel = readValueChannel([this] {
        const std::string name = readIndexedString();
        const int kind = readInt(false);
        if (_scriptControlled && !_failed) {
            // Script-controlled documents also list the callback as text, kind first: kind 1 with
            // the name "onHit" gives "1:onHit".
            _animationManager->getKeyframeCallbacks().push_back(fw::Value(std::to_string(kind) + ":" + name));
        }
        return fw::Value(fw::ValueVector{fw::Value(name), fw::Value(kind)});
    });
    if (channel != nullptr && sequence != nullptr) {
        sequence->setCallbackChannel(channel);
    }
    return true;
}

bool SBReader::readSoundKeyframesForSeq(SBSequence* sequence)
{
    SBSequenceProperty* channel = readValueChannel([this] {
        // A sound outside the game's folders is kept as no sound.
        const std::string file = fw::referencedFileName("SBReader", readIndexedString());
        const float pitch = readFloat();
        const float pan = readFloat();
        const float gain = readFloat();
        // The order in the list is file, pitch, pan, gain, the same as in the document; whoever
        // plays the channel has to index it that way.
        return fw::Value(fw::ValueVector{fw::Value(file), fw::Value(pitch), fw::Value(pan), fw::Value(gain)});
    });
    if (channel != nullptr && sequence != nullptr) {
        sequence->setSoundChannel(channel);
    }
    return true;
}

// Reads time, easing and then a value whose layout depends on the property kind. It returns a
// keyframe even when a read fails, so the caller has to check _failed.
SBKeyframe* SBReader::readKeyframe(int propertyKind)
{
    SBKeyframe* keyframe = SBKeyframe::create();
    keyframe->setTime(readFloat());
    const int easing = readInt(false);
    float option = 0.0f;
    // Only these kinds have an option in the document. Reading one for Linear, or skipping it for
    // EaseIn, would shift everything read afterwards.
    if (easing >= 2 && easing <= 7) {
        option = readFloat();
    }
    keyframe->setEasingKind(easing);
    keyframe->setEasingOption(option);

    fw::Value value;
    switch (static_cast<PropertyKind>(propertyKind)) {
    case PropertyKind::Position:
    case PropertyKind::Scale:
    case PropertyKind::FloatPair: {
        const float x = readFloat();
        const float y = readFloat();
        value = fw::Value(fw::ValueVector{fw::Value(x), fw::Value(y)});
        break;
    }
    case PropertyKind::Degrees:
        value = fw::Value(readFloat());
        break;
    case PropertyKind::Bool:
        value = fw::Value(readBool());
        break;
    case PropertyKind::Byte:
        value = fw::Value(readByte());
        break;
    case PropertyKind::Color: {
        const unsigned char r = readByte();
        const unsigned char g = readByte();
        const unsigned char b = readByte();
        value = fw::Value(fw::ValueMap{{"r", fw::Value(r)}, {"g", fw::Value(g)}, {"b", fw::Value(b)}});
        break;
    }
    case PropertyKind::SpriteFrame: {
        std::string sheet = readIndexedString();
        const std::string file = readIndexedString();
        // After a bad read the names are empty or incomplete, so no file is looked up with them.
        if (_failed) {
            break;
        }
        fw::SpriteFrame* frame = nullptr;
        // Without a sheet the name is an image file; in a sheet it is a frame's.
        if (file.empty() || !fw::acceptReferencedName("SBReader", sheet.empty() ? file : sheet, _sbRootPath)) {
            // A missing or refused name leaves a keyframe without a frame; the document itself
            // goes on loading.
            keyframe->setObject(frame);
            break;
        }
        if (!sheet.empty()) {
            sheet = _sbRootPath + sheet;
            auto* cache = fw::SpriteFrameCache::getInstance();
            // insert reports true only for a path not yet in the set, so this reader adds a
            // sheet's frames once, however many keyframes name it.
            if (_loadedSpriteSheets.insert(sheet).second) {
                cache->addSpriteFramesWithFile(sheet);
            }
            frame = cache->getSpriteFrameByName(file);
        } else {
            fw::Texture2D* texture = fw::Director::getInstance()->getTextureCache()->addImage(_sbRootPath + file);
            if (texture != nullptr) {
                // An image outside a sheet becomes a frame that covers the whole texture.
                fw::Rect bounds(0.0f, 0.0f, texture->getContentSize().width, texture->getContentSize().height);
                frame = fw::SpriteFrame::createWithTexture(texture, bounds);
            }
        }
        keyframe->setObject(frame);
        break;
    }
    default:
        break;
    }
    // Sprite frames travel as the keyframe's object, so value is still null for them and is not
    // stored.
    if (!value.isNull()) {
        keyframe->setValue(value);
    }
    return keyframe;
}

// Reads one node record and, by recursion, its subtree: class and outlet, animated properties,
// plain properties, then children. Null always comes with _failed set, because the position of the
// next record is unknown once one record is broken.
fw::Node* SBReader::readNode(fw::Node* parent, int depth)
{
    // Limits the recursion, so a deeply nested document fails instead of exhausting the stack.
    if (depth > kMaxNodeDepth) {
        _failed = true;
        return nullptr;
    }
    const std::string className = readIndexedString();
    std::string controllerName;
    if (_scriptControlled) {
        // This string is present in every record of a script-controlled document and must be
        // consumed each time, though only the root's is used.
        controllerName = readIndexedString();
    }
    const int assignmentKind = readInt(false);
    std::string assignmentName;
    if (assignmentKind != 0) {
        assignmentName = readIndexedString();
    }
    if (_failed) {
        return nullptr;
    }

    NodeLoader* loader = _nodeLoaderLibrary != nullptr ? _nodeLoaderLibrary->findLoader(className) : nullptr;
    if (loader == nullptr) {
        fw::log("no corresponding node loader for %s", className.c_str());
        // The rest of the record cannot be skipped, so nothing after it can
        // be followed.
        _failed = true;
        return nullptr;
    }
    fw::Node* node = loader->buildNode(parent, this);
    if (node == nullptr) {
        _failed = true;
        return nullptr;
    }
    // The first node built becomes the document's root. This happens before outlets are assigned,
    // since an outlet aimed at the document root looks the root up in the manager.
    if (_animationManager->getRootNode() == nullptr) {
        _animationManager->setRootNode(node);
    }
    if (_scriptControlled && node == _animationManager->getRootNode()) {
        _animationManager->setDocumentControllerName(controllerName);
    }

    // Animated properties.
    _animatedProps = std::make_unique<std::set<std::string>>();
    std::map<int, SBAnimationManager::PropertyMap> sequences;
    const uint32_t sequenceCount = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < sequenceCount && !_failed; ++i) {
        const int sequenceId = readInt(false);
        SBAnimationManager::PropertyMap properties;
        const uint32_t propertyCount = static_cast<uint32_t>(readInt(false));
        for (uint32_t j = 0; j < propertyCount && !_failed; ++j) {
            SBSequenceProperty* property = SBSequenceProperty::create();
            property->setName(readIndexedString());
            property->setPropertyKind(readInt(false));
            // The names are gathered from all sequences, so a property counts as animated if any
            // one sequence animates it.
            _animatedProps->insert(property->getName());
            const uint32_t keyframeCount = static_cast<uint32_t>(readInt(false));
            for (uint32_t k = 0; k < keyframeCount && !_failed; ++k) {
                property->getKeyframes().pushBack(readKeyframe(property->getPropertyKind()));
            }
            properties.insert(property->getName(), property);
        }
        // If a sequence id occurs twice in a record, the later property map replaces the earlier
        // one.
        sequences[sequenceId] = properties;
    }
    if (_failed) {
        _animatedProps.reset();
        return nullptr;
    }
    if (!sequences.empty()) {
        SBAnimationManager::SequenceMap table;
        for (auto& entry : sequences) {
            table.emplace(entry.first, entry.second);
        }
        _animationManager->addNodeSequences(node, table);
    }

    // Runs after the animated names are complete, so a loader can ask getAnimatedPropertyNames
    // while it applies the plain values.
    loader->readProperties(node, parent, this);
    if (_failed) {
        _animatedProps.reset();
        return nullptr;
    }

    // A nested document's root takes the place of its stand-in.
    bool nested = false;
    if (auto* file = dynamic_cast<SBFile*>(node)) {
        fw::Node* embedded = file->getEmbeddedNode();
        if (embedded != nullptr) {
            embedded->setPosition(file->getPosition());
            embedded->setRotation(file->getRotation());
            embedded->setScaleX(file->getScaleX());
            embedded->setScaleY(file->getScaleY());
            embedded->setTag(file->getTag());
            embedded->setVisible(true);
            // The nested root becomes this document's root first, so the
            // manager never holds the node that owns it.
            if (_animationManager->getRootNode() == file) {
                _animationManager->setRootNode(embedded);
            }
            _animationManager->moveAnimationsFromNode(file, embedded);
            // The pending release of its creation keeps it alive until it
            // gets a parent.
            file->setEmbeddedNode(nullptr);
            node = embedded;
            nested = true;
        }
    }

    if (assignmentKind != 0) {
        assignOutlet(assignmentKind, assignmentName, node);
    }
    assignCustomProperties(node, loader);
    // Dropped before the recursion, as each child builds a set of its own.
    _animatedProps.reset();

    const uint32_t childCount = static_cast<uint32_t>(readInt(false));
    for (uint32_t i = 0; i < childCount && !_failed; ++i) {
        fw::Node* child = readNode(node, depth + 1);
        if (child == nullptr) {
            _failed = true;
            break;
        }
        // A child is attached only when its whole subtree has been read.
        node->addChild(child);
    }
    if (_failed) {
        return nullptr;
    }
    if (!nested) {
        notifyLoaded(node, loader);
    }
    return node;
}

// With scripts, outlets are only recorded: those of the document root in the manager, all others
// in the owner lists. Otherwise the target object is asked first, then the reader's own assigner
// if the target declined or cannot take members.
void SBReader::assignOutlet(int kind, const std::string& name, fw::Node* node)
{
    if (_scriptControlled) {
        if (kind == static_cast<int>(TargetKind::DocumentRoot)) {
            _animationManager->addDocumentOutletName(name);
            _animationManager->addDocumentOutletNode(node);
        } else {
            // Name and node are appended as a pair, so that equal positions in the two lists
            // belong together. The node is never null when readNode calls.
            addOwnerOutletName(name);
            addOwnerOutletNode(node);
        }
        return;
    }
    fw::Ref* target = nullptr;
    if (kind == static_cast<int>(TargetKind::DocumentRoot)) {
        target = _animationManager->getRootNode();
    } else if (kind == static_cast<int>(TargetKind::Owner)) {
        target = _owner;
    }
    // Reached for an unknown kind as well as for an owner outlet when no owner was given; the
    // outlet is then dropped without failing the load.
    if (target == nullptr) {
        return;
    }
    bool assigned = false;
    if (auto* assigner = dynamic_cast<SBMemberVariableAssigner*>(target)) {
        assigned = assigner->assignMemberVariable(target, name.c_str(), node);
    }
    if (!assigned && _memberVariableAssigner != nullptr) {
        _memberVariableAssigner->assignMemberVariable(target, name.c_str(), node);
    }
}

// Offers each custom property to the node itself and, if it declines, to the reader's assigner.
// That second choice applies only to nodes that implement the assigner interface; for other nodes
// the method returns earlier.
void SBReader::assignCustomProperties(fw::Node* node, NodeLoader* loader)
{
    const fw::ValueMap& properties = loader->getCustomPropertyMap();
    if (properties.empty() || _scriptControlled) {
        return;
    }
    auto* assigner = dynamic_cast<SBMemberVariableAssigner*>(node);
    if (assigner == nullptr) {
        return;
    }
    for (const auto& entry : properties) {
        if (!assigner->assignCustomProperty(node, entry.first.c_str(), entry.second) &&
            _memberVariableAssigner != nullptr) {
            _memberVariableAssigner->assignCustomProperty(node, entry.first.c_str(), entry.second);
        }
    }
}

// At most one listener is told: a node that is a listener itself takes precedence over the
// reader's listener.
void SBReader::notifyLoaded(fw::Node* node, NodeLoader* loader)
{
    if (auto* listener = dynamic_cast<NodeLoaderListener*>(node)) {
        listener->nodeDidLoad(node, loader);
    } else if (_nodeLoaderListener != nullptr) {
        _nodeLoaderListener->nodeDidLoad(node, loader);
    }
}

// -- Owner and document lists ---------------------------------------------------

void SBReader::addOwnerOutletName(const std::string& name)
{
    _ownerOutletNames.push_back(fw::Value(name));
}

void SBReader::addOwnerOutletNode(fw::Node* node)
{
    if (node != nullptr) {
        _ownerOutletNodes.pushBack(node);
    }
}

void SBReader::addOwnerCallbackName(const std::string& name)
{
    _ownerCallbackNames.push_back(fw::Value(name));
}

void SBReader::addOwnerCallbackNode(fw::Node* node)
{
    if (node != nullptr) {
        _ownerCallbackNodes.pushBack(node);
    }
}

void SBReader::addOwnerCallbackControlEvents(int eventMask)
{
    _ownerCallbackControlEvents.push_back(fw::Value(eventMask));
}

// Document entries go to the current animation manager, so they stay with their document when a
// later load replaces the manager. The owner lists above belong to the reader and are not cleared
// by loadData.
void SBReader::addDocumentCallbackName(const std::string& name)
{
    _animationManager->addDocumentCallbackName(name);
}

void SBReader::addDocumentCallbackNode(fw::Node* node)
{
    _animationManager->addDocumentCallbackNode(node);
}

void SBReader::addDocumentCallbackControlEvents(int eventMask)
{
    _animationManager->addDocumentCallbackControlEvents(eventMask);
}

// -- Names --------------------------------------------------------------------

bool SBReader::hasSuffix(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a longer suffix the subtraction would wrap around and
    // give a position far outside the text.
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string SBReader::fileNamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "ui/menu.sbi" gives "menu.sbi"; a path that ends in a slash gives an empty string.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SBReader::stripExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // Only the last ending is cut: "menu.hd.sbi" gives "menu.hd".
    return dot == std::string::npos ? path : path.substr(0, dot);
}

} // namespace scenebuilder
