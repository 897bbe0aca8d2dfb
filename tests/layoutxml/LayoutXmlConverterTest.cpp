// Editor XML layouts converted into binary layout buffers in memory: the
// node tree and who writes each object's options, the timeline frames, the
// sheet list, files that hold no layout, and a load of the result against
// the same layout written with the generated builders.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tinyxml2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "LayoutXmlTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Data.h"
#include "editor-support/atelier/ActionTimeline/ActionTimeline.h"
#include "editor-support/atelier/ActionTimeline/Timeline.h"
#include "editor-support/atelier/loader/ATLoader.h"
#include "editor-support/atelier/loader/LayoutXmlConverter.h"
#include "platform/FileUtils.h"

namespace fw::test {
namespace {

// "Class[*][:custom](child,...)"; "*" marks an options table.
std::string treeShape(const NodeTreeTable* tree)
{
    // The tree must not be null. Children are handled by calling this function again, so a whole
    // tree becomes one string and a mismatch shows the full shape in a single failure message.
    std::string text = str(tree->classname());
    // A missing wrapper and a wrapper without data both leave the star off, so the shape does not
    // tell those two cases apart.
    if (tree->options() && tree->options()->data()) {
        text += "*";
    }
    // An empty custom class name counts as none, so a buffer that stores "" and one that omits the
    // field print alike.
    if (tree->custom_class_name() && tree->custom_class_name()->size() > 0) {
        text += ":" + tree->custom_class_name()->str();
    }
    if (tree->children() && tree->children()->size() > 0) {
        text += "(";
        for (flatbuffers::uoffset_t i = 0; i < tree->children()->size(); ++i) {
            text += (i ? "," : "") + treeShape(tree->children()->Get(i));
        }
        text += ")";
    }
    return text;
}

// A null point prints as (-99,-99), which keeps a value that was not stored apart from one stored
// as (0,0). The %g format drops trailing zeros, so 1.5 and -2 come out as "(1.5,-2)".
std::string pointText(const atelier::PointStruct* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%g,%g)", p ? p->x() : -99.0, p ? p->y() : -99.0);
    return text;
}

// A frame without an easing table gives " e-". Otherwise the type number follows the "e" and then
// each point, so type -1 with two points reads " e-1(0.25,0.1)(0,0)". The leading blank lets
// callers append the result directly.
std::string easingText(const atelier::EasingTable* e)
{
    if (!e) {
        return " e-";
    }
    std::string text = " e" + std::to_string(e->type());
    if (e->points()) {
        for (const atelier::PointStruct* p : *e->points()) {
            text += pointText(p);
        }
    }
    return text;
}

// The frame tables are separate generated types with no common base to read from, so a template
// reaches the index and tween flag they all offer. Index 3 with tween off gives "point 3 F ", with
// the blank ready for the value.
template <typename Frame>
std::string head(const char* kind, const Frame* f)
{
    return std::string(kind) + " " + std::to_string(f->frame_index()) + (f->tween() ? " T " : " F ");
}

// One frame as "kind index tween value easing".
std::string frameText(const atelier::TimelineFrameTable* f)
{
    // The frame table has one optional field for each kind of frame, and the first one that is set
    // decides the text. A frame is expected to carry a single kind; a second one would not show up
    // in the result.
    if (auto* p = f->point_frame()) {
        return head("point", p) + pointText(p->value()) + easingText(p->easing());
    }
    if (auto* p = f->scale_frame()) {
        return head("scale", p) + pointText(p->value()) + easingText(p->easing());
    }
    if (auto* p = f->color_frame()) {
        // Alpha is printed first and red, green and blue follow, so "255,10,44,4" means opaque
        // with red 10, green 44 and blue 4.
        const atelier::ColorStruct* c = p->value();
        return head("color", p) + std::to_string(c->a()) + "," + std::to_string(c->r()) + "," + std::to_string(c->g()) +
               "," + std::to_string(c->b()) + easingText(p->easing());
    }
    if (auto* p = f->texture_frame()) {
        const atelier::ResourceRefTable* r = p->texture_file();
        return head("texture", p) + str(r->path()) + "|" + str(r->plist_file()) + "|" +
               std::to_string(r->resource_type()) + easingText(p->easing());
    }
    if (auto* p = f->event_frame()) {
        return head("event", p) + str(p->value()) + easingText(p->easing());
    }
    if (auto* p = f->int_frame()) {
        return head("int", p) + std::to_string(p->value()) + easingText(p->easing());
    }
    if (auto* p = f->bool_frame()) {
        return head("bool", p) + (p->value() ? "true" : "false") + easingText(p->easing());
    }
    // The action type is printed as its stored number. In the cases below "SingleFrame" gives 2,
    // "NoLoopAction" gives 1 and an unknown word gives 0.
    if (auto* p = f->inner_action_frame()) {
        return head("inner", p) + std::to_string(p->inner_action_type()) + "," + str(p->current_animation_name()) +
               "," + std::to_string(p->single_frame_index()) + easingText(p->easing());
    }
    // The easing is printed here too, although none is expected, so that a blend frame which
    // gained one would change the text.
    if (auto* p = f->blend_frame()) {
        return head("blend", p) + std::to_string(p->blend_func()->src()) + "," +
               std::to_string(p->blend_func()->dst()) + easingText(p->easing());
    }
    // Reached when none of the fields is set, so a frame that lost its content fails the
    // comparison with a readable word.
    return "empty";
}

// Adds a shortcut for tests that care about the frames of a single timeline, on top of the folder
// handling and conversion of the base fixture.
class ConverterTest : public LayoutXmlTest {
protected:
    // The frames of the one timeline of an animation holding these frames.
    std::vector<std::string> frames(const std::string& property, const std::string& frameXml)
    {
        // The layout holds an animation and no object tree. Action tag 7 is an arbitrary nonzero
        // value that is checked again below, which shows that the tag and the property name
        // survive the conversion.
        const LayoutRootTable* root =
            convert(editorFile("<Animation Duration=\"10\" Speed=\"1.0\"><Timeline ActionTag=\"7\" Property=\"" +
                               property + "\">" + frameXml + "</Timeline></Animation>"));
        std::vector<std::string> out;
        // The ASSERT macros need a function returning void, so a missing or surplus timeline is
        // recorded with ADD_FAILURE and an empty list is returned. The comparison in the caller
        // then fails as well, instead of a null pointer being followed.
        if (!root || !root->action() || !root->action()->timelines() || root->action()->timelines()->size() != 1) {
            ADD_FAILURE() << "no timeline for " << property;
            return out;
        }
        const atelier::TimelineTable* timeline = root->action()->timelines()->Get(0);
        EXPECT_EQ(str(timeline->property()), property);
        EXPECT_EQ(timeline->action_tag(), 7);
        // The frames lie in the converter's buffer, which the next conversion replaces. Turning
        // them into strings here lets the result outlive it.
        for (const atelier::TimelineFrameTable* f : *timeline->frames()) {
            out.push_back(frameText(f));
        }
        return out;
    }
};

// Checks how the "ctype" of an object becomes the class name in the tree. The ending "ObjectData"
// is dropped, so "TextButtonObjectData" gives "TextButton", while the game layer and game node
// types both become "Node".
TEST_F(ConverterTest, ObjectTypesGiveClassNamesAndTheirReaders)
{
    // One row holds the type of the root object, the XML placed inside it and the expected tree in
    // the notation of treeShape().
    struct Case {
        const char* rootType;
        const char* children;
        const char* shape;
    };
    const Case cases[] = {
        // The tree keeps the editor's class; "LayoutReader" writes the options.
        {"PanelObjectData", "", "Panel*"},
        {"GameLayerObjectData", "", "Node*"},
        {"GameNodeObjectData", "", "Node*"},
        {"SingleNodeObjectData", "", "SingleNode*"},
        // A child without "ctype" is a plain node; a class without a reader
        // has no options; only the first "Children" counts.
        {"NodeObjectData",
         R"(<Children><AbstractNodeData Name="a"/><AbstractNodeData ctype="NoSuchObjectData"/>)"
         R"(<AbstractNodeData ctype="SpriteObjectData" CustomClassName="Hero"/></Children>)"
         R"(<Children><AbstractNodeData/></Children>)",
         "Node*(Node*,NoSuch,Sprite*:Hero)"},
        {"TextButtonObjectData", R"(<Children><AbstractNodeData ctype="LabelObjectData"/></Children>)",
         "TextButton*(Label*)"},
    };
    // The trace names the row in a failure message. A failed ASSERT ends the whole test, so the
    // rows after it are not tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rootType);
        const LayoutRootTable* root = convert(editorFile(std::string("<ObjectData Name=\"root\" ctype=\"") +
                                                         c.rootType + "\">" + c.children + "</ObjectData>"));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(root->node_tree(), nullptr);
        EXPECT_EQ(treeShape(root->node_tree()), c.shape);
        // The version is the default that editorFile() writes. Without animation the action is
        // null, yet the image list and the animation list are present and empty, which is why
        // size() can be called on them directly.
        EXPECT_EQ(str(root->version()), "3.10.0.0");
        EXPECT_EQ(root->texture_pngs()->size(), 0u);
        EXPECT_EQ(root->action(), nullptr);
        EXPECT_EQ(root->animation_list()->size(), 0u);
    }
}

// A panel stores its settings in the layout reader's table, and its general settings, such as the
// name, sit one level deeper in the widget options.
TEST_F(ConverterTest, PanelOptionsAreTheLayoutReadersTable)
{
    const LayoutRootTable* root = convert(
        editorFile(R"(<ObjectData Name="panel" ctype="PanelObjectData" ClipAble="True" BackColorAlpha="100"/>)"));
    ASSERT_NE(root, nullptr);
    // The wrapper declares its data as one general table type, and the class name is what tells
    // which table it really is. A cast to the wrong type would still compile and would read
    // unrelated fields from the same slots.
    auto* options = reinterpret_cast<const atelier::LayoutOptionsTable*>(root->node_tree()->options()->data());
    EXPECT_TRUE(options->clip_enabled());
    EXPECT_EQ(options->background_color_opacity(), 100);
    EXPECT_EQ(str(options->widget_options()->name()), "panel");
}

// The same object goes through two entry points: a full conversion, which keeps the ".csd" name,
// and the static tree builder, which names the ".atb" file instead.
TEST_F(ConverterTest, NestedLayoutKeepsItsXmlFileOnlyOnTheSimulator)
{
    // There are two "FileData" elements on purpose. The expected name is "parts/door.csd", so the
    // later element replaces the earlier one.
    const char* object = R"(<AbstractNodeData ctype="ProjectNodeObjectData" InnerActionSpeed="2.5">)"
                         R"(<FileData Path="first.csd"/><FileData Path="parts/door.csd"/></AbstractNodeData>)";
    const LayoutRootTable* root = convert(editorFile(std::string(R"(<ObjectData ctype="NodeObjectData"><Children>)") +
                                                     object + "</Children></ObjectData>"));
    ASSERT_NE(root, nullptr);
    auto* simulator = reinterpret_cast<const atelier::ProjectNodeOptionsTable*>(
        root->node_tree()->children()->Get(0)->options()->data());
    EXPECT_EQ(str(simulator->file_name()), "parts/door.csd");
    EXPECT_FLOAT_EQ(simulator->inner_action_speed(), 2.5f);

    tinyxml2::XMLDocument doc;
    // The document owns its elements, so it has to stay alive while the tree is built from its
    // root element.
    doc.Parse(object);
    flatbuffers::FlatBufferBuilder b;
    // The static call writes into the caller's builder and only returns an offset. Finish() has to
    // run before the root can be read, and the table pointers stay usable as long as this builder
    // lives and is left unchanged.
    b.Finish(LayoutXmlConverter::buildNodeTreeFromXml(doc.RootElement(), "ProjectNodeObjectData", &b));
    auto* tree = flatbuffers::GetRoot<NodeTreeTable>(b.GetBufferPointer());
    auto* shipped = reinterpret_cast<const atelier::ProjectNodeOptionsTable*>(tree->options()->data());
    EXPECT_EQ(str(shipped->file_name()), "parts/door.atb");
}

// Each row turns the XML of one timeline into frames and compares them in the notation of
// frameText(), so the rows record the defaults and odd inputs of each property as well as the
// plain case.
TEST_F(ConverterTest, FramesOfEachProperty)
{
    struct Case {
        const char* property;
        const char* xml;
        std::vector<std::string> frames;
    };
    // A frame without attributes gets index 0 and tween on. Colour channels are stored in one
    // byte, so green 300 becomes 300 - 256 = 44, and the given alpha of 9 is replaced by 255. A
    // missing visibility is true, but a word such as "yes" is false. A blend frame without factors
    // reads 1 and 771.
    const Case cases[] = {
        {"Position",
         R"(<PointFrame FrameIndex="3" Tween="False" X="1.5" Y="-2"><EasingData Type="3"/></PointFrame>)"
         R"(<PointFrame/>)",
         {"point 3 F (1.5,-2) e3", "point 0 T (0,0) e-"}},
        // A scale without values is (0, 0), not (1, 1).
        {"Scale", R"(<ScaleFrame FrameIndex="2"/>)", {"scale 2 T (0,0) e-"}},
        {"RotationSkew", R"(<ScaleFrame X="30" Y="45"/>)", {"scale 0 T (30,45) e-"}},
        {"AnchorPoint", R"(<ScaleFrame X="0.5" Y="1"/>)", {"scale 0 T (0.5,1) e-"}},
        // Easing without "Type" reads back -1; its points are the children of
        // its first child.
        {"Position",
         R"(<PointFrame><EasingData><Points><PointF X="0.25" Y="0.1"/><PointF/></Points></EasingData></PointFrame>)",
         {"point 0 T (0,0) e-1(0.25,0.1)(0,0)"}},
        // Colour channels come from any child; alpha is always opaque; the
        // first child is read as the easing too.
        {"CColor",
         R"(<ColorFrame FrameIndex="1"><Color A="9" R="10" G="300"/><Other B="4"/></ColorFrame>)",
         {"color 1 T 255,10,44,4 e-1"}},
        {"FrameEvent",
         R"(<EventFrame FrameIndex="4" Value="boom"/><EventFrame/>)",
         {"event 4 T boom e-", "event 0 T  e-"}},
        {"Alpha", R"(<IntFrame Value="128"/>)", {"int 0 T 128 e-"}},
        {"ZOrder", R"(<IntFrame Value="-3" Tween="True"/>)", {"int 0 T -3 e-"}},
        {"VisibleForFrame",
         R"(<BoolFrame Value="False"/><BoolFrame Value="yes"/><BoolFrame/>)",
         {"bool 0 T false e-", "bool 0 T false e-", "bool 0 T true e-"}},
        {"ActionValue",
         R"(<InnerActionFrame InnerActionType="SingleFrame" CurrentAniamtionName="run" SingleFrameIndex="6"/>)"
         R"(<InnerActionFrame InnerActionType="NoLoopAction"/><InnerActionFrame InnerActionType="Other"/>)",
         {"inner 0 T 2,run,6 e-", "inner 0 T 1,,0 e-", "inner 0 T 0,,0 e-"}},
        // A blend frame never has easing.
        {"BlendFunc",
         R"(<BlendFuncFrame><EasingData Type="2"/></BlendFuncFrame><BlendFuncFrame Src="770" Dst="1"/>)",
         {"blend 0 T 1,771 e-", "blend 0 T 770,1 e-"}},
        {"FileData",
         R"(<TextureFrame FrameIndex="5"><TextureFile Path="a.png" Type="Normal"/></TextureFrame>)",
         // The frame's first child is read as its easing, so the file's "Type" is one too.
         {"texture 5 T a.png||0 e0"}},
    };
    for (const Case& c : cases) {
        // The trace shows the XML rather than the property, because "Position" appears in more
        // than one row.
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(frames(c.property, c.xml), c.frames);
    }
}

// Checks the fields of the animation itself, that a timeline with an unknown property is left out
// without stopping the others, and that several animation lists are joined.
TEST_F(ConverterTest, AnimationFieldsAndUnknownPropertiesSkipped)
{
    const LayoutRootTable* root =
        convert(editorFile(R"(<Animation Duration="40" Speed="0.5" ActivedAnimationName="walk">)"
                           R"(<Timeline ActionTag="1" Property="Mystery"><PointFrame X="1"/></Timeline>)"
                           R"(<Timeline ActionTag="2" Property="Alpha"><IntFrame Value="1"/></Timeline></Animation>)"
                           R"(<AnimationList><AnimationInfo Name="walk" StartIndex="0" EndIndex="20"/></AnimationList>)"
                           R"(<AnimationList><AnimationInfo Name="run" StartIndex="21"/></AnimationList>)"));
    ASSERT_NE(root, nullptr);
    // The file has no object element, so the tree is null while the rest of the buffer is still
    // produced.
    EXPECT_EQ(root->node_tree(), nullptr);
    ASSERT_NE(root->action(), nullptr);
    EXPECT_EQ(root->action()->duration(), 40);
    EXPECT_FLOAT_EQ(root->action()->speed(), 0.5f);
    EXPECT_EQ(str(root->action()->current_animation_name()), "walk");
    // Two timelines went in and one is left. It moves up to index 0, so positions in the buffer
    // need not match positions in the XML; the action tag 2 identifies it.
    ASSERT_EQ(root->action()->timelines()->size(), 1u);
    EXPECT_EQ(root->action()->timelines()->Get(0)->action_tag(), 2);
    // Both "AnimationList" elements contribute, in file order, which puts "run" at index 1. This
    // differs from "Children", where only the first element counts.
    ASSERT_EQ(root->animation_list()->size(), 2u);
    EXPECT_EQ(str(root->animation_list()->Get(1)->name()), "run");
    EXPECT_EQ(root->animation_list()->Get(1)->start_index(), 21);
    // "run" has no "EndIndex", and a missing number is stored as 0, even though that lies before
    // its start at 21.
    EXPECT_EQ(root->animation_list()->Get(1)->end_index(), 0);
    EXPECT_EQ(root->animation_list()->Get(0)->end_index(), 20);
}

// A marked sub-image gets resource type 0 on the simulator and type 1 otherwise. The same text is
// converted both ways, and a timeline frame and a sprite are both checked so that the two paths
// agree.
TEST_F(ConverterTest, MarkedSubImageIsAFileOnlyOnTheSimulator)
{
    const std::string layout = editorFile(
        R"(<Animation><Timeline Property="FileData"><TextureFrame>)"
        R"(<TextureFile Path="f.png" Type="MarkedSubImage" Plist="s.plist"/></TextureFrame></Timeline></Animation>)"
        R"(<ObjectData ctype="SpriteObjectData"><FileData Type="MarkedSubImage" Path="g.png" Plist="t.plist"/>)"
        R"(</ObjectData>)");
    for (bool simulator : {true, false}) {
        SCOPED_TRACE(simulator);
        // The flag has to be set before the conversion, since it decides what is written. The
        // converter is shared, and TearDown() puts the earlier value back.
        converter->forSimulator = simulator;
        const LayoutRootTable* root = convert(layout);
        ASSERT_NE(root, nullptr);
        const int type = simulator ? 0 : 1;
        // The sheet name is kept in the frame in both modes and only the type number changes. The
        // ending "e0" comes from the word "MarkedSubImage" being read as a numeric easing type.
        EXPECT_EQ(frameText(root->action()->timelines()->Get(0)->frames()->Get(0)),
                  "texture 0 T f.png|s.plist|" + std::to_string(type) + " e0");
        auto* sprite = reinterpret_cast<const atelier::SpriteOptionsTable*>(root->node_tree()->options()->data());
        EXPECT_EQ(sprite->file_name_data()->resource_type(), type);
        // Only type 1 puts a sheet in the list. The sheet of the timeline frame is then expected
        // before the sheet of the sprite.
        const std::vector<std::string> listed =
            simulator ? std::vector<std::string>{} : std::vector<std::string>{"s.plist", "t.plist"};
        EXPECT_EQ(sheets(root), listed);
    }
}

// Each reader writes its images into its own table, so the simulator rule is checked for four of
// them: sprite, image view, panel and button.
TEST_F(ConverterTest, ReadersAskTheConverterForResourceTypes)
{
    struct Case {
        const char* object;
        // A plain function pointer is enough because the lambdas capture nothing. Taking a void
        // pointer gives all rows one signature, and each lambda casts to the table that belongs to
        // its object type.
        const atelier::ResourceRefTable* (*resource)(const void* options);
    };
    const Case cases[] = {
        {R"(<ObjectData ctype="SpriteObjectData"><FileData Type="MarkedSubImage" Plist="k.plist"/></ObjectData>)",
         [](const void* o) { return static_cast<const atelier::SpriteOptionsTable*>(o)->file_name_data(); }},
        {R"(<ObjectData ctype="ImageViewObjectData"><FileData Type="MarkedSubImage" Plist="k.plist"/></ObjectData>)",
         [](const void* o) { return static_cast<const atelier::ImageViewOptionsTable*>(o)->file_name_data(); }},
        {R"(<ObjectData ctype="PanelObjectData"><FileData Type="MarkedSubImage" Plist="k.plist"/></ObjectData>)",
         [](const void* o) { return static_cast<const atelier::LayoutOptionsTable*>(o)->background_image(); }},
        {R"(<ObjectData ctype="ButtonObjectData"><PressedFileData Type="MarkedSubImage" Plist="k.plist"/>)"
         R"(</ObjectData>)",
         [](const void* o) { return static_cast<const atelier::ButtonOptionsTable*>(o)->pressed_data(); }},
    };
    for (const Case& c : cases) {
        for (bool simulator : {true, false}) {
            SCOPED_TRACE(std::string(c.object) + (simulator ? " simulator" : ""));
            converter->forSimulator = simulator;
            const LayoutRootTable* root = convert(editorFile(c.object));
            ASSERT_NE(root, nullptr);
            const atelier::ResourceRefTable* resource = c.resource(root->node_tree()->options()->data());
            EXPECT_EQ(resource->resource_type(), simulator ? 0 : 1);
            // Exactly one sheet is expected outside the simulator. For the button this also shows
            // that the images it does not name add no entries.
            EXPECT_EQ(sheets(root).size(), simulator ? 0u : 1u);
        }
    }
}

// The list of sheets records uses, not distinct names, and only for images that really come from a
// sheet.
TEST_F(ConverterTest, EverySheetUseIsListedInOrder)
{
    converter->forSimulator = false;
    const LayoutRootTable* root = convert(editorFile(
        R"(<ObjectData ctype="NodeObjectData"><Children>)"
        R"(<AbstractNodeData ctype="SpriteObjectData"><FileData Type="PlistSubImage" Path="a" Plist="hero.plist"/>)"
        R"(</AbstractNodeData>)"
        R"(<AbstractNodeData ctype="SpriteObjectData"><FileData Type="PlistSubImage" Path="b" Plist="hero.plist"/>)"
        R"(</AbstractNodeData>)"
        R"(<AbstractNodeData ctype="SpriteObjectData"><FileData Type="Normal" Path="c.png" Plist="x.plist"/>)"
        R"(</AbstractNodeData>)"
        R"(<AbstractNodeData ctype="ImageViewObjectData"><FileData Type="PlistSubImage" Path="d" Plist="ui.plist"/>)"
        R"(</AbstractNodeData>)"
        R"(<AbstractNodeData ctype="ButtonObjectData"><NormalFileData Type="PlistSubImage" Plist="btn.plist"/>)"
        R"(<FontResource Type="PlistSubImage" Plist="font.plist"/></AbstractNodeData>)"
        R"(</Children></ObjectData>)"));
    ASSERT_NE(root, nullptr);
    // Two sprites use "hero.plist", so it appears twice. "x.plist" is left out because its image
    // has type "Normal", and the sheet named by the button's font is not listed either. The others
    // follow in the order of the children.
    EXPECT_EQ(sheets(root), (std::vector<std::string>{"hero.plist", "hero.plist", "ui.plist", "btn.plist"}));
    // The list belongs to one conversion.
    root = convert(editorFile(R"(<ObjectData ctype="NodeObjectData"/>)"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(sheets(root).empty());
}

// A tab control keeps the content of its tabs in its options rather than in the node tree, so the
// sheets used there have to reach the same list as all others.
TEST_F(ConverterTest, TabContentsJoinTheSameBuffer)
{
    converter->forSimulator = false;
    const LayoutRootTable* root = convert(editorFile(
        R"(<ObjectData ctype="TabControlObjectData"><Children><AbstractNodeData ctype="TabItemObjectData">)"
        R"(<Header TitleText="t"><NormalBackFileData Type="PlistSubImage" Plist="tab.plist"/>)"
        R"(<FontResource Type="PlistSubImage" Plist="font.plist"/></Header><Container Name="page"/>)"
        R"(<Children><AbstractNodeData ctype="SpriteObjectData"><FileData Type="PlistSubImage" Plist="page.plist"/>)"
        R"(</AbstractNodeData></Children></AbstractNodeData></Children></ObjectData>)"));
    ASSERT_NE(root, nullptr);
    // The tab's children are written once, inside its container.
    EXPECT_EQ(sheets(root), (std::vector<std::string>{"tab.plist", "page.plist"}));
    // In the tree the tab item has neither options nor children. Its sprite is found below the
    // container in the tab control's options instead, which the last check of this test confirms.
    EXPECT_EQ(treeShape(root->node_tree()), "TabControl*(TabItem)");
    auto* options = reinterpret_cast<const atelier::TabControlOptionsTable*>(root->node_tree()->options()->data());
    ASSERT_EQ(options->tab_items()->size(), 1u);
    EXPECT_EQ(treeShape(options->tab_items()->Get(0)->container()), "Panel*(Sprite*)");
}

// Input that cannot be converted has to give null and leave the converter without a buffer,
// whatever it held before.
TEST_F(ConverterTest, TextsWithoutLayoutContentGiveNoBuffer)
{
    // In turn: an empty file, text that is not XML, content without an object, a leading element
    // that leads the search away from the content, and content that is itself the root instead of
    // lying below one.
    const char* const texts[] = {
        "",
        "not xml at all",
        "<GameFile><PropertyGroup/><Content ctype=\"x\"><Other/></Content></GameFile>",
        // The walk never climbs back out of an element it entered.
        "<GameFile><Wrapper><Inner/></Wrapper><Content><ObjectData/></Content></GameFile>",
        "<Content><ObjectData/></Content>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A successful conversion comes first in every round, so the converter holds a buffer that
        // the failing one has to drop. Without it the check of getBuilder() would pass trivially.
        ASSERT_NE(convert(editorFile("<ObjectData/>")), nullptr);
        // A held buffer from the last conversion is released, not handed out again.
        EXPECT_EQ(convert(text), nullptr);
        EXPECT_EQ(converter->getBuilder(), nullptr);
    }
    EXPECT_EQ(converter->convertXmlLayoutInMemory("missing-layout.csd"), nullptr);
    // Releasing is allowed when nothing is held. TearDown() depends on this, because it releases
    // after every test.
    converter->releaseBuilder();
    EXPECT_EQ(converter->getBuilder(), nullptr);
}

TEST_F(ConverterTest, VersionComesFromTheLastPropertyGroupAndStays)
{
    ASSERT_NE(convert(editorFile("", "2.1.0.0")), nullptr);
    // One "Content" level is enough here, while editorFile() writes two nested ones. The object
    // has no "ctype" and becomes a plain "Node".
    const LayoutRootTable* root = convert("<GameFile><Content><ObjectData/></Content></GameFile>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(str(root->version()), "2.1.0.0");
    EXPECT_EQ(str(root->node_tree()->classname()), "Node");
}

// What a loaded tree shows of each node, in child order.
std::string nodeDump(const Node* node)
{
    // The text is a fixed buffer and snprintf cuts off what does not fit, so node names in these
    // tests should stay short. Both sides of a comparison would be cut at the same place.
    char text[256];
    std::snprintf(text, sizeof text, "%s#%d p(%g,%g) s(%g,%g) r(%g,%g) a(%g,%g) c(%d,%d,%d) o%d v%d z%d",
                  node->getName().c_str(), node->getTag(), node->getPositionX(), node->getPositionY(),
                  node->getScaleX(), node->getScaleY(), node->getRotationSkewX(), node->getRotationSkewY(),
                  node->getAnchorPoint().x, node->getAnchorPoint().y, node->getColor().r, node->getColor().g,
                  node->getColor().b, node->getOpacity(), node->isVisible() ? 1 : 0, node->getLocalZOrder());
    std::string out = text;
    if (!node->getChildren().empty()) {
        out += "[";
        // Children follow in brackets, each with its own subtree, so a changed child order changes
        // the text just as a changed value does.
        for (ptrdiff_t i = 0; i < node->getChildren().size(); ++i) {
            out += (i ? "; " : "") + nodeDump(node->getChildren().at(i));
        }
        out += "]";
    }
    return out;
}

// A null action gives "none". Otherwise the duration comes first, then each timeline with its tag
// and frames, so "t11:0T1,30F0," is tag 11 with a tweened frame 0 of tween type 1 and an untweened
// frame 30 of type 0.
std::string timelineDump(atelier::timeline::ActionTimeline* action)
{
    if (!action) {
        return "none";
    }
    std::string out = "d" + std::to_string(action->getDuration());
    for (atelier::timeline::Timeline* timeline : action->getTimelines()) {
        out += " t" + std::to_string(timeline->getActionTag()) + ":";
        for (atelier::timeline::Frame* frame : timeline->getFrames()) {
            out += std::to_string(frame->getFrameIndex()) + (frame->isTween() ? "T" : "F") +
                   std::to_string(frame->getTweenType()) + ",";
        }
    }
    // The range is read only after the animation is known to exist. "walk" is the one name the
    // layout below defines, so no other is looked up.
    if (action->IsAnimationInfoExists("walk")) {
        const auto& info = action->getAnimationInfo("walk");
        out += " walk" + std::to_string(info.startIndex) + "-" + std::to_string(info.endIndex);
    }
    return out;
}

// Two buffers with the same meaning can differ in their bytes, because the order of writing
// decides where things lie. Both are therefore loaded, and the resulting nodes and timelines are
// compared.
TEST_F(ConverterTest, LoadedTreeMatchesTheSameLayoutWrittenByHand)
{
    converter->forSimulator = true;
    const LayoutRootTable* converted = convert(editorFile(
        R"(<Animation Duration="30" Speed="1.0">)"
        R"(<Timeline ActionTag="11" Property="Position"><PointFrame FrameIndex="0" X="1" Y="2"><EasingData Type="1"/>)"
        R"(</PointFrame><PointFrame FrameIndex="30" Tween="False" X="5" Y="6"/></Timeline></Animation>)"
        R"(<AnimationList><AnimationInfo Name="walk" StartIndex="0" EndIndex="30"/></AnimationList>)"
        R"(<ObjectData Name="scene" Tag="1" ctype="GameLayerObjectData"><Children>)"
        R"(<AbstractNodeData Name="hero" Tag="2" ActionTag="11" RotationSkewX="10" RotationSkewY="20" Alpha="128")"
        R"( ZOrder="3" ctype="SingleNodeObjectData"><Position X="4" Y="5"/><Scale ScaleX="2" ScaleY="3"/>)"
        R"(<AnchorPoint ScaleX="0.5" ScaleY="0.25"/><CColor A="255" R="10" G="20" B="30"/></AbstractNodeData>)"
        R"(<AbstractNodeData Name="hidden" Tag="3" VisibleForFrame="False"><Scale ScaleX="1" ScaleY="1"/>)"
        R"(</AbstractNodeData></Children><Scale ScaleX="1" ScaleY="1"/></ObjectData>)"));
    ASSERT_NE(converted, nullptr);
    flatbuffers::FlatBufferBuilder* cb = converter->getBuilder();
    Data fromXml;
    // The bytes still belong to the converter's builder, which goes away with the next conversion
    // or release. The copy makes the data independent of it before anything is loaded.
    fromXml.copy(cb->GetBufferPointer(), static_cast<ssize_t>(cb->GetSize()));

    // The same layout through the generated builders.
    flatbuffers::FlatBufferBuilder b;
    using namespace atelier;
    // White and a scale of one are what the scene and the hidden node are given below, matching
    // the scale the XML states for both.
    const ColorStruct white(255, 255, 255, 255);
    const PointStruct one(1, 1);
    const std::vector<flatbuffers::Offset<NodeTreeTable>> leaf;
    // The generated call takes the action tag early and the tag late, while this helper takes the
    // tag first. Both are plain integers, so a swap would compile. The structs are parameters, so
    // their addresses stay valid while the builder copies them.
    auto nodeOptions = [&](const char* name, int tag, int actionTag, PointStruct pos, PointStruct scale,
                           PointStruct skew, PointStruct anchor, ColorStruct color, uint8_t alpha, bool visible,
                           int z) {
        return CreateNodeOptionsTableDirect(b, name, actionTag, &skew, z, visible, alpha, tag, &pos, &scale, &anchor,
                                            &color);
    };
    auto heroOptions =
        nodeOptions("hero", 2, 11, {4, 5}, {2, 3}, {10, 20}, {0.5f, 0.25f}, ColorStruct(255, 10, 20, 30), 128, true, 3);
    // FlatBuffers tables cannot be nested while being written, so options, children and parents
    // are finished in that order. A single node wraps the node options in a table of its own, and
    // the offset is recast because the wrapper declares one general type.
    auto hero =
        CreateNodeTreeTableDirect(b, "SingleNode", &leaf,
                                  CreateOptionsWrapperTable(b, flatbuffers::Offset<OptionsDataTable>(
                                                                   CreateSingleNodeOptionsTable(b, heroOptions).o)),
                                  "");
    // A plain node stores its node options directly, without the extra table used for the hero.
    // Only the visible flag is off here; tag 3 and action tag 0 follow the XML.
    auto hiddenOptions = nodeOptions("hidden", 3, 0, {0, 0}, one, {0, 0}, {0, 0}, white, 255, false, 0);
    auto hidden = CreateNodeTreeTableDirect(
        b, "Node", &leaf, CreateOptionsWrapperTable(b, flatbuffers::Offset<OptionsDataTable>(hiddenOptions.o)), "");
    auto sceneOptions = nodeOptions("scene", 1, 0, {0, 0}, one, {0, 0}, {0, 0}, white, 255, true, 0);
    // The order matches the XML, since nodeDump() lists children in order.
    std::vector<flatbuffers::Offset<NodeTreeTable>> children{hero, hidden};
    auto scene = CreateNodeTreeTableDirect(
        b, "Node", &children, CreateOptionsWrapperTable(b, flatbuffers::Offset<OptionsDataTable>(sceneOptions.o)), "");
    const PointStruct p0(1, 2), p1(5, 6);
    std::vector<PointStruct> none;
    // Frame 0 carries easing type 1 with an empty point list, as in the XML. Frame 30 gets no
    // easing table at all and is not tweened.
    std::vector<flatbuffers::Offset<TimelineFrameTable>> frames{
        CreateTimelineFrameTable(b, CreatePointFrameTable(b, 0, true, &p0, CreateEasingTableDirect(b, 1, &none))),
        CreateTimelineFrameTable(b, CreatePointFrameTable(b, 30, false, &p1)),
    };
    std::vector<flatbuffers::Offset<TimelineTable>> timelines{CreateTimelineTableDirect(b, "Position", 11, &frames)};
    auto action = CreateTimelineActionTableDirect(b, 30, 1.0f, &timelines, "");
    std::vector<flatbuffers::Offset<AnimationInfoTable>> infos{CreateAnimationInfoTableDirect(b, "walk", 0, 30)};
    std::vector<flatbuffers::Offset<flatbuffers::String>> textures;
    // The one empty vector serves for both texture lists, as the layout names no images. After
    // Finish() the buffer is complete and can be copied.
    b.Finish(CreateLayoutRootTableDirect(b, "3.10.0.0", &textures, &textures, scene, action, &infos));
    Data byHand;
    byHand.copy(b.GetBufferPointer(), static_cast<ssize_t>(b.GetSize()));

    Node* loadedXml = ATLoader::createNodeFromData(fromXml, nullptr);
    Node* loadedHand = ATLoader::createNodeFromData(byHand, nullptr);
    ASSERT_NE(loadedXml, nullptr);
    ASSERT_NE(loadedHand, nullptr);
    EXPECT_EQ(nodeDump(loadedXml), nodeDump(loadedHand));
    // Equal dumps alone could still describe the wrong tree, so the first six characters are
    // compared with the name of the root and the sign after it.
    EXPECT_EQ(nodeDump(loadedXml).substr(0, 6), "scene#");
    // Every load passes a name of its own, so the results stay apart even if a timeline is kept
    // under its name.
    EXPECT_EQ(timelineDump(ATLoader::createTimelineFromData(fromXml, "xml.atb")),
              timelineDump(ATLoader::createTimelineFromData(byHand, "hand.atb")));
    // Two missing timelines would also compare equal as "none", so the hand-written side is
    // checked against a fixed text: 30 frames long, tag 11, and "walk" from 0 to 30.
    EXPECT_EQ(timelineDump(ATLoader::createTimelineFromData(byHand, "hand2.atb")), "d30 t11:0T1,30F0, walk0-30");
}

} // namespace
} // namespace fw::test
