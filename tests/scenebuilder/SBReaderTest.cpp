/*
 * Runs SBReader on SBI documents held in memory or written to disk, from single coded values up to
 * files nested in files. Document-level tests fill an SbiDocument, have writeSbi turn it into
 * bytes, and then inspect the node tree, the animation manager or what the recording assigners
 * were offered. One hand-written byte array ties that writer to the format, so the other tests can
 * rely on it. The fixture's reader serves several reads within a test, and cases that need fresh
 * state create and release their own. Returned nodes are not owned by the caller, so lifetime
 * checks retain the root and clear the autorelease pool.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "../support/LogCapture.h"
#include "SbiTestSupport.h"
#include "base/AutoreleasePool.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"

namespace fw::test {
namespace scenebuilder_sb_reader_test {

namespace {

using scenebuilder::SBReader;

// "SBI" and a zero byte, version 5, not script-controlled, strings ["Node"], no sequences,
// no auto-play, then one root record of class 0 with nothing in it.
const std::vector<uint8_t> kSmallestDocument = {
    'S',  'B',  'I', 0x00, // magic
    0x0C,                  // version: gamma 6 = bits 0,0,1,1,0
    0x00,                  // not script-controlled
    0x02,                  // one string: gamma 2 = bits 0,1,0
    0x00, 0x04, 'N', 'o',  'd', 'e',
    0x01,       // no sequences
    0x02,       // auto-play -1: gamma 2
    0x01,       // class: string 0
    0x01,       // no outlet
    0x01,       // no animated sequences
    0x01, 0x01, // no regular, no extra properties
    0x01,       // no children
};

// Counterpart of kSmallestDocument on the writer's side. It leaves the other fields at their
// defaults, so a changed default, such as the version or the auto-play value, breaks the byte
// comparison in the first test.
SbiDocument plainDocument()
{
    SbiDocument doc;
    doc.root.className = "Node";
    return doc;
}

class SBReaderTest : public SbiTest {};

// The fixed bytes are checked in both directions. A round trip through writer and reader alone
// would still pass if both made the same mistake, and the tests below depend on the writer.
TEST_F(SBReaderTest, HandAssembledDocumentReadsAndMatchesTheTestWriter)
{
    Node* root = readBytes(kSmallestDocument);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0);
    EXPECT_EQ(writeSbi(plainDocument()), kSmallestDocument);
}

// One coded integer without trailing data, the signedness to read it with, and the value it must
// give. The same byte can appear twice: 0x02 is -1 when signed and 1 when unsigned.
struct IntCase {
    std::vector<uint8_t> bytes;
    bool isSigned;
    int expected;
};

// A code is n zeros, a 1 and n more bits, highest first, taken from the low end of each byte. An
// unsigned value is the code less one, so 300 is stored as 301: eight zeros, then the nine bits of
// 301. A signed value is half the code, rounded down, and negative when the code is even: 1 gives
// 0, 2 gives -1 and 3 gives 1.
TEST_F(SBReaderTest, IntegersAreGammaCodedFromTheLowBitAndEndOnAByte)
{
    const IntCase cases[] = {
        {{0x01}, false, 0},               // bit 1
        {{0x01}, true, 0},                // bit 1
        {{0x02}, true, -1},               // 0,1,0
        {{0x06}, true, 1},                // 0,1,1
        {{0x02}, false, 1},               // 0,1,0
        {{0x08}, false, 7},               // 0,0,0,1,0,0,0
        {{0x00, 0x69, 0x01}, false, 300}, // eight zeros, then 1,0,0,1,0,1,1,0,1
    };
    for (const auto& c : cases) {
        auto data = c.bytes;
        data.push_back(0xAB); // the next value starts on the next byte
        reader->setData(dataOf(data));
        EXPECT_EQ(reader->readInt(c.isSigned), c.expected) << c.expected;
        // The marker proves that leftover bits are dropped. {0x02} uses three bits, so if the
        // other five were kept, the next read would start inside that byte.
        EXPECT_EQ(reader->readByte(), 0xAB) << c.expected;
        EXPECT_FALSE(reader->hasFailed());
    }
}

// Tags 0 to 3 are constants with no further bytes, tag 4 is followed by a signed gamma integer,
// and tags 5 and 9 by the four bytes of a single. Under tag 4, 0x1C holds code 7, which is odd and
// halves to 3. The marker after each value checks that exactly its own bytes were used.
TEST_F(SBReaderTest, FloatsFollowTheirTagByte)
{
    const std::pair<std::vector<uint8_t>, float> cases[] = {
        {{0x00}, 0.0f},
        {{0x01}, 1.0f},
        {{0x02}, -1.0f},
        {{0x03}, 0.5f},
        {{0x04, 0x1C}, 3.0f},                    // tag 4, sint 3: bits 0,0,1,1,1
        {{0x05, 0x00, 0x00, 0x10, 0x40}, 2.25f}, // little-endian single
        {{0x09, 0x00, 0x00, 0x10, 0xC0}, -2.25f},
    };
    for (const auto& c : cases) {
        auto data = c.first;
        data.push_back(0xAB);
        reader->setData(dataOf(data));
        EXPECT_EQ(reader->readFloat(), c.second);
        EXPECT_EQ(reader->readByte(), 0xAB) << c.second;
    }
}

// The length takes two bytes, high byte first, so 0x00 0x03 announces 'a', zero and 'b'. If the
// reader stopped at the zero, the next value would be read from inside the text.
TEST_F(SBReaderTest, TextIsCutAtItsFirstZeroByteButAllItsBytesAreConsumed)
{
    reader->setData(dataOf({0x00, 0x03, 'a', 0x00, 'b', 0xAB}));
    EXPECT_EQ(reader->readUTF8(), "a");
    EXPECT_EQ(reader->readByte(), 0xAB);
}

// Failure shows in hasFailed, so the lambdas drop the values they read. The five-byte case has 32
// zeros before its 1 and would need a 33-bit code. In the last case 0x05 starts with a 1 bit,
// which means index 0, and that is already out of range for a table without entries.
TEST_F(SBReaderTest, ValuesPastTheEndFailInsteadOfReadingOn)
{
    const auto readUint = [](SBReader* r) { r->readInt(false); };
    const auto readFloat = [](SBReader* r) { r->readFloat(); };
    const auto readText = [](SBReader* r) { r->readUTF8(); };
    const auto readString = [](SBReader* r) { r->readIndexedString(); };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::function<void(SBReader*)> read;
    } cases[] = {
        {"gamma of zeros only", {0x00, 0x00}, readUint},
        {"gamma over 32 bits", {0x00, 0x00, 0x00, 0x00, 0x01}, readUint},
        {"single cut short", {0x05, 0x00, 0x00}, readFloat},
        {"integer tag without integer", {0x04}, readFloat},
        {"text longer than the data", {0x00, 0x09, 'a'}, readText},
        {"string index past an empty table", {0x05}, readString},
    };
    for (const auto& c : cases) {
        reader->setData(dataOf(c.bytes));
        c.read(reader);
        EXPECT_TRUE(reader->hasFailed()) << c.what;
    }
}

// The document has a sequence with both channels, animated values, properties and two children, so
// the cuts fall inside many different structures.
TEST_F(SBReaderTest, EveryTruncationOfADocumentGivesNull)
{
    SbiDocument doc;
    doc.sequences = {{2.0f, "intro", 0, -1, {{0.5f, "onTap", 1}}, {{1.0f, "boom.wav", 1.0f, 0.0f, 0.8f}}}};
    doc.autoPlay = -1;
    doc.root.className = "Assignee";
    doc.root.properties = {{7, "speed", sbiFloats({2.5f})}};
    SbiNode child;
    child.animated = {{0, {{"position", 0, {{0.0f, 1, 0.0f, sbiFloats({1.0f, 2.0f})}}}}}};
    child.properties = {{0, "position", sbiFloats({10.0f, 20.0f}, {2})}};
    doc.root.children = {child, child};
    const auto bytes = writeSbi(doc);
    // Shows that the uncut bytes are readable, so the nulls below come from the cutting.
    ASSERT_NE(readBytes(bytes), nullptr);
    // Lengths run from 0 to one byte short of the document, so even a missing last byte has to
    // fail the read.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // The fixture's reader already holds the tree of the full read. A new reader per length
        // makes a non-null getRootNode mean that a failed read left a partial tree behind.
        auto* shortReader = new SBReader(library);
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_EQ(shortReader->loadData(dataOf(cut), nullptr, Size(100.0f, 50.0f)), nullptr) << length;
        EXPECT_EQ(shortReader->getAnimationManager()->getRootNode(), nullptr) << length;
        shortReader->release();
        // Whatever the failed read made is freed here, or ASan reports it.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// If the suffix were added regardless, "ui/menu.sbi" would lead to menu.sbi.sbi, which was not
// written. The match is case-sensitive, so "UPPER.SBI" does get the suffix and opens
// UPPER.SBI.sbi. A missing file, an empty name and a null name all give null.
TEST_F(SBReaderTest, FileNamesGetTheSuffixUnlessTheyEndWithIt)
{
    writeFile("ui/menu.sbi", plainDocument());
    writeFile("ui/UPPER.SBI.sbi", plainDocument());
    EXPECT_NE(reader->loadFile((folder + "/ui/menu").c_str()), nullptr);
    EXPECT_NE(reader->loadFile((folder + "/ui/menu.sbi").c_str()), nullptr);
    EXPECT_NE(reader->loadFile((folder + "/ui/UPPER.SBI").c_str()), nullptr);
    EXPECT_EQ(reader->loadFile((folder + "/ui/missing").c_str()), nullptr);
    EXPECT_EQ(reader->loadFile(""), nullptr);
    EXPECT_EQ(reader->loadFile(nullptr), nullptr);
}

// Both rejections give null, but only the version mismatch is logged.
TEST_F(SBReaderTest, HeaderRejectsReversedMagicAndOtherVersions)
{
    LogCapture log;
    ASSERT_NE(readBytes(kSmallestDocument), nullptr);
    auto reversed = kSmallestDocument;
    const uint8_t backwards[] = {0x00, 0x49, 0x42, 0x53};
    std::memcpy(reversed.data(), backwards, 4);
    EXPECT_EQ(readBytes(reversed), nullptr);
    // Has to come before the version 4 document is read, because that read does write to the log.
    EXPECT_TRUE(LogCapture::lines().empty());

    SbiDocument old = plainDocument();
    old.version = 4;
    EXPECT_EQ(read(old), nullptr);
    EXPECT_EQ(LogCapture::countContaining("WARNING! Incompatible sbi file version (file: 4 reader: 5)"), 1u);
}

// The two sequences differ in their channels: the first has one keyframe in each, the second has
// none. Ids 3 and 4 differ from the positions 0 and 1, so mixing up id and position would show.
TEST_F(SBReaderTest, SequencesKeepTheirFieldsAndChannels)
{
    SbiDocument doc = plainDocument();
    doc.sequences = {{2.0f, "intro", 3, 4, {{0.5f, "onTap", 1}}, {{1.0f, "boom.wav", 1.5f, -0.5f, 0.25f}}},
                     {1.0f, "quiet", 4, -1, {}, {}}};
    ASSERT_NE(read(doc), nullptr);
    auto& sequences = reader->getAnimationManager()->getSequences();
    ASSERT_EQ(sequences.size(), 2);
    auto* intro = sequences.at(0);
    EXPECT_EQ(intro->getName(), "intro");
    EXPECT_EQ(intro->getDuration(), 2.0f);
    EXPECT_EQ(intro->getSequenceId(), 3);
    EXPECT_EQ(intro->getNextSequenceId(), 4);
    ASSERT_NE(intro->getCallbackChannel(), nullptr);
    auto* callback = intro->getCallbackChannel()->getKeyframes().at(0);
    EXPECT_EQ(callback->getTime(), 0.5f);
    // A callback keyframe holds its name first and its kind second, the reverse of the "1:onTap"
    // text listed for script-controlled documents.
    EXPECT_EQ(callback->getValue().asValueVector().at(0).asString(), "onTap");
    EXPECT_EQ(callback->getValue().asValueVector().at(1).asInt(), 1);
    auto& sound = intro->getSoundChannel()->getKeyframes().at(0)->getValue().asValueVector();
    ASSERT_EQ(sound.size(), 4u);
    EXPECT_EQ(sound[0].asString(), "boom.wav");
    EXPECT_EQ(sound[1].asFloat(), 1.5f);
    EXPECT_EQ(sound[2].asFloat(), -0.5f);
    EXPECT_EQ(sound[3].asFloat(), 0.25f);
    // A sequence without keyframes has no channel object at all, so code using a channel must
    // check for null first.
    EXPECT_EQ(sequences.at(1)->getCallbackChannel(), nullptr);
    EXPECT_EQ(sequences.at(1)->getSoundChannel(), nullptr);
    // The document has a callback keyframe but is not script-controlled, so nothing is listed
    // here.
    EXPECT_TRUE(reader->getAnimationManager()->getKeyframeCallbacks().empty());
}

// The list joins kind and name with a colon and keeps the order of the keyframes, so {"onOpen", 2}
// becomes "2:onOpen" and comes first.
TEST_F(SBReaderTest, ScriptControlledCallbackKeyframesAreListedAsKindAndName)
{
    SbiDocument doc = plainDocument();
    doc.scriptControlled = true;
    doc.root.controller = "MenuController";
    doc.sequences = {{1.0f, "open", 0, -1, {{0.0f, "onOpen", 2}, {0.5f, "onTap", 1}}, {}}};
    ASSERT_NE(read(doc), nullptr);
    auto* manager = reader->getAnimationManager();
    ASSERT_EQ(manager->getKeyframeCallbacks().size(), 2u);
    EXPECT_EQ(manager->getKeyframeCallbacks()[0].asString(), "2:onOpen");
    EXPECT_EQ(manager->getKeyframeCallbacks()[1].asString(), "1:onTap");
    EXPECT_EQ(manager->getDocumentControllerName(), "MenuController");
}

// A script-controlled root that is its own document outlet or callback node
// is listed by the manager it owns; once the reader and the caller let go of
// it, nothing may keep it alive.
TEST_F(SBReaderTest, ScriptControlledRootListedByItsOwnManagerIsFreedWithItsOwner)
{
    struct RootCase {
        const char* what;
        int assignKind;
        std::vector<SbiProperty> properties;
    };
    const RootCase cases[] = {
        {"outlet", 1, {}},
        {"callback", 0, {{21, "block", sbiStringUint("onTap", 1)}}},
        {"control callback",
         0,
         {{25, "ccControl",
           [](SbiBody& body) {
               body.str("onPress");
               body.u(1);
               body.u(64);
           }}}},
    };
    for (const auto& c : cases) {
        SbiDocument doc = plainDocument();
        doc.scriptControlled = true;
        doc.root.assignKind = c.assignKind;
        doc.root.assignName = "self";
        doc.root.properties = c.properties;
        Node* root = read(doc);
        ASSERT_NE(root, nullptr) << c.what;
        auto* manager = reader->getAnimationManager();
        // The outlet case lists the root in the first collection and the callback cases list it in
        // the second, so the sum is 1 whichever path was taken.
        const size_t listed = manager->getDocumentOutletNodes().size() + manager->getDocumentCallbackNodes().size();
        ASSERT_EQ(listed, 1u) << c.what;
        // Keeps the root alive past the reader, so that its count can still be read once the other
        // owners are gone.
        root->retain();
        reader->release();
        // The next case reads through this member again, so the released reader has to be
        // replaced.
        reader = new SBReader(library, &readerAssigner);
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The one reference left is the retain above. A strong reference from the manager's lists
        // would make it 2, and since the root owns the manager, neither could then be freed.
        EXPECT_EQ(root->getReferenceCount(), 1u) << c.what;
        root->release();
    }
}

// The child has a static position of (1, 2) and a keyframe at time 0 with (7, 9), so its position
// tells whether the sequence ran.
TEST_F(SBReaderTest, AutoPlayRunsItsSequenceAtOnceAndMinusOneRunsNothing)
{
    for (int autoPlay : {-1, 0}) {
        auto* own = new SBReader(library);
        SbiDocument doc = plainDocument();
        doc.sequences = {{1.0f, "intro", 0, -1, {}, {}}};
        doc.autoPlay = autoPlay;
        SbiNode child;
        child.animated = {{0, {{"position", 0, {{0.0f, 1, 0.0f, sbiFloats({7.0f, 9.0f})}}}}}};
        child.properties = {{0, "position", sbiFloats({1.0f, 2.0f}, {0})}};
        doc.root.children = {child};
        Node* root = own->loadData(dataOf(writeSbi(doc)), nullptr, Size(100.0f, 50.0f));
        ASSERT_NE(root, nullptr);
        const char* running = own->getAnimationManager()->getRunningSequenceName();
        Node* animated = root->getChildren().at(0);
        if (autoPlay == -1) {
            EXPECT_EQ(running, nullptr);
            EXPECT_EQ(animated->getPosition(), Vec2(1.0f, 2.0f));
        } else {
            ASSERT_NE(running, nullptr);
            EXPECT_STREQ(running, "intro");
            // A step of zero seconds is enough, because the keyframe lies at time 0.
            tick(0.0f);
            EXPECT_EQ(animated->getPosition(), Vec2(7.0f, 9.0f));
        }
        // Off stage the run never ends: stop it, as leaving a scene would.
        root->cleanup();
        own->release();
    }
}

// Each animated property uses a different kind, so each value must be read in its own form. The
// tag keyframe is given no value at all. If the reader took bytes for it, the skew values after it
// would be misread.
TEST_F(SBReaderTest, KeyframeValuesAreReadByTheirPropertyKind)
{
    SbiDocument doc = plainDocument();
    doc.sequences = {{1.0f, "pose", 0, -1, {}, {}}};
    SbiNode child;
    const SbiValue rgb = [](SbiBody& b) {
        b.byte(10);
        b.byte(20);
        b.byte(30);
    };
    child.animated = {{0,
                       {{"rotation", 5, {{0.0f, 2, 0.25f, sbiFloats({30.0f})}, {1.0f, 1, 0.0f, sbiFloats({60.0f})}}},
                        {"visible", 9, {{0.0f, 0, 0.0f, sbiBool(false)}}},
                        {"opacity", 12, {{0.0f, 5, 0.5f, sbiByte(77)}}},
                        {"color", 13, {{0.0f, 1, 0.0f, rgb}}},
                        {"tag", 6, {{0.0f, 1, 0.0f, nullptr}}},
                        {"skew", 27, {{0.0f, 1, 0.0f, sbiFloats({4.0f, 5.0f})}}}}}};
    doc.root.children = {child};
    Node* root = read(doc);
    ASSERT_NE(root, nullptr);
    Node* node = root->getChildren().at(0);
    // Starting the sequence must apply the first keyframes without a tick, so rotation is 30 from
    // time 0 and not 60 from time 1.
    reader->getAnimationManager()->runAnimationsForSequenceIdTweenDuration(0, 0.0f);
    EXPECT_EQ(node->getRotation(), 30.0f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 77);
    EXPECT_EQ(node->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(node->getSkewX(), 4.0f);
    EXPECT_EQ(node->getSkewY(), 5.0f);
    root->cleanup();
}

// One combination of outlet kind and willingness to accept. ownerAccepts matters for kind 2, which
// goes to the owner; for kind 1 the target is the document root, and its class decides.
struct OutletCase {
    int kind;
    const char* rootClass;
    bool ownerAccepts;
    bool readerAsked;
};

// The target is offered the outlet in all four cases, even when it declines. The reader's assigner
// is asked only after a refusal: in the last case the root declines, and the owner's willingness
// makes no difference.
TEST_F(SBReaderTest, OutletsGoToTheirTargetFirstAndToTheReadersAssignerWhenDeclined)
{
    const OutletCase cases[] = {
        {2, "Node", true, false},
        {2, "Node", false, true},
        {1, "Assignee", true, false},
        {1, "Decliner", true, true},
    };
    for (const auto& c : cases) {
        // The assigner is shared by the cases, so an outlet left from an earlier one would spoil
        // the count.
        readerAssigner.outlets.clear();
        auto* owner = new OwnerObject();
        owner->accepts = c.ownerAccepts;
        SbiDocument doc;
        doc.root.className = c.rootClass;
        SbiNode child;
        child.assignKind = c.kind;
        child.assignName = "button";
        doc.root.children = {child};
        Node* root = read(doc, owner);
        ASSERT_NE(root, nullptr);
        // A Node pointer cannot be cast straight to RecordingAssigner, so the cast goes through
        // AssigneeNode, which has both as bases. This relies on the root having been built from
        // one of the two assignee classes in the table.
        RecordingAssigner* target = c.kind == 2 ? static_cast<RecordingAssigner*>(owner)
                                                : static_cast<RecordingAssigner*>(static_cast<AssigneeNode*>(root));
        ASSERT_EQ(target->outlets.size(), 1u) << c.kind << c.rootClass;
        EXPECT_EQ(target->outlets[0].first, "button");
        EXPECT_EQ(target->outlets[0].second, root->getChildren().at(0));
        EXPECT_EQ(readerAssigner.outlets.size(), c.readerAsked ? 1u : 0u) << c.kind << c.rootClass;
        owner->release();
    }
}

// Of the root's three properties, "tag" is one the node itself knows and sets, so two are left as
// custom ones. "lives" has the same kind, 6, which shows that the name decides and not the kind.
TEST_F(SBReaderTest, CustomPropertiesReachOnlyNodesThatTakeThem)
{
    SbiDocument doc;
    doc.root.className = "Assignee";
    doc.root.properties = {{7, "speed", sbiFloats({2.5f})}, {6, "tag", sbiSint(12)}, {6, "lives", sbiSint(3)}};
    SbiNode plain;
    plain.properties = {{7, "speed", sbiFloats({4.0f})}, {24, "label", sbiStrings({"hi"})}};
    doc.root.children = {plain};
    Node* root = read(doc);
    ASSERT_NE(root, nullptr);
    auto* assignee = static_cast<AssigneeNode*>(root);
    EXPECT_EQ(root->getTag(), 12);
    ASSERT_EQ(assignee->custom.size(), 2u);
    std::map<std::string, Value> got(assignee->custom.begin(), assignee->custom.end());
    EXPECT_EQ(got["speed"].asFloat(), 2.5f);
    EXPECT_EQ(got["lives"].asInt(), 3);
    EXPECT_EQ(got.count("tag"), 0u);
    EXPECT_TRUE(readerAssigner.custom.empty()) << "the plain child's properties are dropped";
    EXPECT_EQ(assignee->loaded, 1);
}

// The nested document's root takes the place of the SBFile node in the tree and keeps its own
// manager as user object. The plain sibling ends up with none.
TEST_F(SBReaderTest, OnlyNodesOwningAManagerCarryAUserObjectAfterTheRead)
{
    SbiDocument inner = plainDocument();
    inner.root.extras = {{12, "opacity", sbiByte(200)}};
    writeFile("inner.sbi", inner);

    SbiDocument outer = plainDocument();
    outer.root.extras = {{12, "opacity", sbiByte(100)}};
    SbiNode file;
    file.className = "SBFile";
    file.properties = {{23, "sbiFile", sbiStrings({"inner.sbi"})}};
    SbiNode plain;
    outer.root.children = {file, plain};
    Node* root = read(outer);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 2);
    Node* nestedRoot = root->getChildren().at(0);
    EXPECT_EQ(dynamic_cast<scenebuilder::SBFile*>(nestedRoot), nullptr);
    EXPECT_EQ(root->getUserObject(), reader->getAnimationManager());
    auto* nestedManager = dynamic_cast<scenebuilder::SBAnimationManager*>(nestedRoot->getUserObject());
    ASSERT_NE(nestedManager, nullptr);
    EXPECT_EQ(nestedManager->getRootNode(), nestedRoot);
    EXPECT_EQ(root->getChildren().at(1)->getUserObject(), nullptr);
    // The opacities differ, 100 outside and 200 inside, so extras applied to the wrong root would
    // be noticed.
    EXPECT_EQ(root->getOpacity(), 100);
    EXPECT_EQ(nestedRoot->getOpacity(), 200);
}

// The root's own class can be loaded, yet one unknown child discards the whole tree. A reader
// created without a library fails in the same way, even on the smallest document.
TEST_F(SBReaderTest, MissingLoaderFailsTheWholeRead)
{
    LogCapture log;
    SbiDocument doc = plainDocument();
    SbiNode unknown;
    unknown.className = "FWMystery";
    doc.root.children = {unknown};
    EXPECT_EQ(read(doc), nullptr);
    EXPECT_EQ(LogCapture::countContaining("no corresponding node loader for FWMystery"), 1u);

    auto* bare = new SBReader();
    EXPECT_EQ(bare->loadData(dataOf(kSmallestDocument), nullptr, Size(10.0f, 10.0f)), nullptr);
    bare->release();
}

// Apart from kind 40 the document is the plain one that reads well elsewhere, so the null must
// come from that property.
TEST_F(SBReaderTest, UnknownPropertyKindIsLoggedAndFailsTheRead)
{
    LogCapture log;
    SbiDocument doc = plainDocument();
    doc.root.properties = {{40, "mystery", sbiByte(1)}};
    EXPECT_EQ(read(doc), nullptr);
    EXPECT_EQ(LogCapture::countContaining("Unexpected property type: '40'!"), 1u);
}

// Without a limit, a file that embeds itself would recurse until the stack ran out. Reaching the
// limit does not fail the read: the levels built so far are kept.
TEST_F(SBReaderTest, NestedDocumentsAreReadToABoundedDepth)
{
    // A document that embeds itself.
    const std::string path = folder + "/loop.sbi";
    SbiDocument doc = plainDocument();
    SbiNode file;
    file.className = "SBFile";
    file.properties = {{23, "sbiFile", sbiStrings({"loop.sbi"})}};
    doc.root.children = {file};
    writeFile("loop.sbi", doc);
    Node* root = reader->loadFile(path.c_str());
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Each level has a single child, so following child 0 visits the whole chain, and each step
    // down adds one to the depth.
    for (Node* n = root; n->getChildrenCount() > 0; n = n->getChildren().at(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, SBReader::kMaxDocumentDepth);
}

// Unlike a missing loader, a nested file that cannot be read does not fail the outer document. The
// SBFile node stays in the tree with its own position and no children.
TEST_F(SBReaderTest, UnreadableNestedDocumentLeavesAnEmptyNode)
{
    SbiDocument doc = plainDocument();
    SbiNode file;
    file.className = "SBFile";
    file.properties = {{0, "position", sbiFloats({3.0f, 4.0f}, {0})}, {23, "sbiFile", sbiStrings({"nowhere"})}};
    doc.root.children = {file};
    Node* root = read(doc);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1);
    Node* stand = root->getChildren().at(0);
    ASSERT_NE(dynamic_cast<scenebuilder::SBFile*>(stand), nullptr);
    EXPECT_EQ(stand->getPosition(), Vec2(3.0f, 4.0f));
    EXPECT_EQ(stand->getChildrenCount(), 0);
}

// Both documents refer to their root class as string 0. If the second table were appended to the
// first, index 0 would still give "Assignee" and the cast would succeed.
TEST_F(SBReaderTest, SecondReadResolvesStringsAgainstItsOwnTable)
{
    SbiDocument first;
    first.root.className = "Assignee";
    ASSERT_NE(read(first), nullptr);
    Node* second = readBytes(kSmallestDocument);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<AssigneeNode*>(second), nullptr);
    EXPECT_EQ(reader->getAnimationManager()->getRootNode(), second);
}

// "bi" is shorter than the suffix, so the length has to be compared before the characters.
// stripExtension cuts at the last dot: in "a/b.c/d.sbi" the dot in the directory name stays.
TEST(SBReaderNames, SuffixFileNameAndExtensionRules)
{
    EXPECT_TRUE(SBReader::hasSuffix("menu.sbi", ".sbi"));
    EXPECT_FALSE(SBReader::hasSuffix("menu.SBI", ".sbi"));
    EXPECT_FALSE(SBReader::hasSuffix("bi", ".sbi"));
    EXPECT_EQ(SBReader::fileNamePart("a/b/c.plist"), "c.plist");
    EXPECT_EQ(SBReader::fileNamePart("c.plist"), "c.plist");
    EXPECT_EQ(SBReader::stripExtension("a/b.c/d.sbi"), "a/b.c/d");
    EXPECT_EQ(SBReader::stripExtension("noext"), "noext");
}

} // namespace
} // namespace scenebuilder_sb_reader_test

} // namespace fw::test
