// Widget options tables from outside: any bytes checked as the loader checks
// an options table, then applied by every widget reader that accepts them.
// Seeds are tables of the test writer and of the readers' own XML writing.
#include <tinyxml2.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSeeds.h"
#include "TextOptionsWriter.h"
#include "base/AutoreleasePool.h"
#include "editor-support/atelier/readers/ButtonReader.h"
#include "editor-support/atelier/readers/CheckBoxReader.h"
#include "editor-support/atelier/readers/ImageViewReader.h"
#include "editor-support/atelier/readers/LayoutReader.h"
#include "editor-support/atelier/readers/ListViewReader.h"
#include "editor-support/atelier/readers/LoadingBarReader.h"
#include "editor-support/atelier/readers/PageViewReader.h"
#include "editor-support/atelier/readers/ScrollViewReader.h"
#include "editor-support/atelier/readers/SliderReader.h"
#include "editor-support/atelier/readers/TextAtlasReader.h"
#include "editor-support/atelier/readers/TextBMFontReader.h"
#include "editor-support/atelier/readers/TextFieldReader.h"
#include "editor-support/atelier/readers/TextReader.h"

namespace fw::test {

namespace {

// Turns XML into the bytes of an options table by way of the reader's own conversion. The text has
// to be well formed, as the root element goes to the reader without a check of the parse result.
std::vector<uint8_t> fromXml(atelier::NodeReaderProtocol* reader, const char* xml)
{
    // Owns the elements the reader walks, so it has to live until buildOptionsFromXml has
    // returned.
    tinyxml2::XMLDocument doc;
    doc.Parse(xml);
    flatbuffers::FlatBufferBuilder b;
    // Finish puts the root offset at the front, which is where the fuzz entry point looks for it.
    b.Finish(reader->buildOptionsFromXml(doc.RootElement(), &b));
    return std::vector<uint8_t>(b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize());
}

} // namespace

// The seeds give the fuzzer tables that are already well formed, so its mutations start from deep
// inside the readers rather than at the first check.
std::vector<std::vector<uint8_t>> fuzzSeeds()
{
    TextOptions plain;
    // Switches on several optional parts at once, so that one seed carries fields the plain one
    // leaves at their defaults.
    TextOptions effects;
    effects.outline = true;
    effects.customSize = true;
    effects.localized = true;
    effects.areaWidth = 40;
    effects.node.size = atelier::PointStruct(50, 20);
    // The first two seeds come from TextOptions; the twelve after them come from one reader each,
    // with attributes chosen to fill optional fields such as sizes, files and scale-nine settings.
    return {
        plain.write(),
        effects.write(),
        fromXml(atelier::LayoutReader::getInstance(),
                R"(<O Name="p" ComboBoxIndex="2" Scale9Enable="True"><Size X="4" Y="5"/>
                       <FileData Path="bg.png" Type="Normal"/></O>)"),
        fromXml(atelier::ButtonReader::getInstance(),
                R"(<O ButtonText="Go" OutlineEnabled="True" ShadowEnabled="True" Scale9Enable="True">
                       <NormalFileData Path="n.png" Type="MarkedSubImage"/></O>)"),
        fromXml(atelier::CheckBoxReader::getInstance(),
                R"(<O CheckedState="True"><NodeNormalFileData Path="x.png" Plist="s.plist" Type="Sheet"/></O>)"),
        fromXml(atelier::ImageViewReader::getInstance(),
                R"(<O Scale9Enable="True" Scale9Width="3"><Size X="9" Y="9"/><FileData Path="i.png"/></O>)"),
        fromXml(atelier::LoadingBarReader::getInstance(), R"(<O ProgressInfo="30" ProgressType="Right_To_Left"/>)"),
        fromXml(atelier::SliderReader::getInstance(),
                R"(<O PercentInfo="70" DisplayState="False"><BallNormalData Path="b.png"/></O>)"),
        fromXml(atelier::ScrollViewReader::getInstance(),
                R"(<O ScrollDirectionType="Vertical" BarAutoHide="False"><InnerNodeSize Width="5" Height="6"/></O>)"),
        fromXml(atelier::ListViewReader::getInstance(),
                R"(<O DirectionType="Vertical" HorizontalType="Align_Right" ItemMargin="4"/>)"),
        fromXml(atelier::PageViewReader::getInstance(), R"(<O ClipAble="True"/>)"),
        fromXml(
            atelier::TextAtlasReader::getInstance(),
            R"(<O LabelText="12" CharWidth="4" CharHeight="4" StartChar="0"><LabelAtlasFileImage_CNB Path="d.png"/></O>)"),
        fromXml(atelier::TextBMFontReader::getInstance(),
                R"(<O LabelText="k" IsLocalized="True"><LabelBMFontFile_CNB Path="f.fnt"/></O>)"),
        fromXml(
            atelier::TextFieldReader::getInstance(),
            R"(<O PlaceHolderText="p" MaxLengthEnable="True" PasswordEnable="True" IsLocalized="True"><Size X="9" Y="9"/></O>)")};
}

} // namespace fw::test

// Offers one input to all thirteen readers. The bytes do not say which widget they describe, so a
// table written for one reader is also tried on the others, and each decides for itself whether to
// accept it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers are shared instances, so any state they keep carries over from one input to the
    // next.
    atelier::NodeReaderProtocol* readers[] = {
        atelier::TextReader::getInstance(),      atelier::LayoutReader::getInstance(),
        atelier::ButtonReader::getInstance(),    atelier::CheckBoxReader::getInstance(),
        atelier::ImageViewReader::getInstance(), atelier::LoadingBarReader::getInstance(),
        atelier::SliderReader::getInstance(),    atelier::ScrollViewReader::getInstance(),
        atelier::ListViewReader::getInstance(),  atelier::PageViewReader::getInstance(),
        atelier::TextAtlasReader::getInstance(), atelier::TextBMFontReader::getInstance(),
        atelier::TextFieldReader::getInstance()};
    for (atelier::NodeReaderProtocol* reader : readers) {
        // A new verifier for each reader, because it counts the tables it has visited; a shared
        // one would charge later readers for the work of earlier ones.
        flatbuffers::Verifier verifier(data, size);
        // The root offset takes four bytes, so an input of three bytes stops here. The test
        // depends only on the data, so a failure would repeat for every reader, and the loop ends
        // instead of going on to the next.
        if (size < sizeof(flatbuffers::uoffset_t) || !verifier.VerifyOffset(0)) {
            break;
        }
        // Only follows the root offset and checks nothing about the table itself; that is left to
        // verifyBinaryOptions.
        const auto* table = flatbuffers::GetRoot<flatbuffers::Table>(data);
        // Has to come before the node is made, since the generated accessors follow offsets
        // without bounds checks. A refusal skips just this reader.
        if (reader->verifyBinaryOptions(verifier, table)) {
            reader->createNodeFromBinaryOptions(table);
        }
    }
    // No main loop runs here to drain the pool, so without this the autoreleased objects of each
    // input would pile up over the whole run.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
