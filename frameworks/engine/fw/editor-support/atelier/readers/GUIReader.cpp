/*
 * Loads a UI file, JSON or editor binary, by reading its version text, picking a property reader
 * from it and handing over the parsed content. Both load methods first set _filePath to the file's
 * folder, and fontFileOrFamily resolves names against that path, so its answers depend on the
 * latest load. The constructor registers widgets and their readers by name, which puts them in the
 * factory before a load can ask for them. Design sizes and custom readers are kept in the same
 * singleton and are lost when destroyInstance deletes it.
 */
#include "editor-support/atelier/readers/GUIReader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/ObjectFactory.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/JsonValueAccess.h"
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
#include "editor-support/atelier/readers/WidgetPropertiesReader0250.h"
#include "editor-support/atelier/readers/WidgetPropertiesReader0300.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "ui/Layout.h"
#include "ui/scrollviews/ListView.h"
#include "ui/scrollviews/PageView.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/ImageView.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Slider.h"
#include "ui/widgets/Text.h"
#include "ui/widgets/TextBMFont.h"
#include "ui/widgets/TextField.h"

namespace atelier {

namespace {

constexpr int kNewerReaderVersion = 250;

// Keeps the slash, so a file name can be appended directly: "ui/main.json" gives "ui/", and
// "main.json" gives an empty folder.
std::string directoryOf(const std::string& fileName)
{
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

// As a C integer conversion reads the field, clamped to int.
long long fieldValue(const std::string& field)
{
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would turn a good field into INT_MAX.
    errno = 0;
    const long long value = std::strtoll(field.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : value;
}

} // namespace

void GUIReader::destroyInstance()
{
    // A reference to the slot itself: nulling it is what makes the next getInstance build a new
    // reader instead of returning the deleted one.
    GUIReader*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

GUIReader::GUIReader()
{
    fw::ObjectFactory* factory = fw::ObjectFactory::getInstance();
    // Without a factory the reader is still constructed, but no names are registered.
    if (!factory) {
        return;
    }
    // The property readers find readers and widgets only by name; a name the
    // factory already knows keeps its first registration.
    using fw::ObjectFactory;
    factory->registerType(ObjectFactory::TInfo("ButtonReader", &ButtonReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("CheckBoxReader", &CheckBoxReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("SliderReader", &SliderReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("ImageViewReader", &ImageViewReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("LoadingBarReader", &LoadingBarReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextReader", &TextReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("LayoutReader", &LayoutReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("PageViewReader", &PageViewReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("ScrollViewReader", &ScrollViewReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("ListViewReader", &ListViewReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextAtlasReader", &TextAtlasReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextBMFontReader", &TextBMFontReader::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextFieldReader", &TextFieldReader::createInstance));

    // Each widget name here has its reader above under the same name plus "Reader", as "Slider"
    // and "SliderReader". A new widget class belongs in both lists.
    factory->registerType(ObjectFactory::TInfo("Button", &fw::ui::Button::createInstance));
    factory->registerType(ObjectFactory::TInfo("CheckBox", &fw::ui::CheckBox::createInstance));
    factory->registerType(ObjectFactory::TInfo("ImageView", &fw::ui::ImageView::createInstance));
    factory->registerType(ObjectFactory::TInfo("Text", &fw::ui::Text::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextAtlas", &fw::ui::TextAtlas::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextBMFont", &fw::ui::TextBMFont::createInstance));
    factory->registerType(ObjectFactory::TInfo("LoadingBar", &fw::ui::LoadingBar::createInstance));
    factory->registerType(ObjectFactory::TInfo("Slider", &fw::ui::Slider::createInstance));
    factory->registerType(ObjectFactory::TInfo("TextField", &fw::ui::TextField::createInstance));
    factory->registerType(ObjectFactory::TInfo("Layout", &fw::ui::Layout::createInstance));
    factory->registerType(ObjectFactory::TInfo("ListView", &fw::ui::ListView::createInstance));
    factory->registerType(ObjectFactory::TInfo("PageView", &fw::ui::PageView::createInstance));
    factory->registerType(ObjectFactory::TInfo("ScrollView", &fw::ui::ScrollView::createInstance));
}

GUIReader::~GUIReader() = default;

std::string GUIReader::fontFileOrFamily(const std::string& name) const
{
    // Resolved against the folder of the latest load. An empty result ends the search here, so
    // such a name is not tried as a family either.
    const std::string candidate = fw::referencedPath("GUIReader", name, _filePath);
    if (candidate.empty()) {
        return std::string();
    }
    // The file is tried before the family, so a family name that matches a file beside the UI file
    // yields that file.
    if (fw::FileUtils::getInstance()->isFileExist(candidate)) {
        return candidate;
    }
    // A family name, or a file along the search paths.
    return fw::isPlainRelative(name) || fw::acceptReferencedName("GUIReader", name) ? name : std::string();
}

int GUIReader::getVersionInteger(const std::string& version) const
{
    if (version.size() < 7) {
        return 0;
    }
    static constexpr long long kWeights[4] = {1000, 100, 10, 1};
    std::string rest = version;
    // Wide enough to add without overflow: each field is already within int and the weights total
    // 1111, so clamping once after the loop is enough.
    long long sum = 0;
    for (long long weight : kWeights) {
        const size_t dot = rest.find('.');
        std::string field = rest;
        if (dot != std::string::npos) {
            field = rest.substr(0, dot);
            rest = rest.substr(dot + 1);
        }
        sum += fieldValue(field) * weight;
    }
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    return sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

fw::ui::Widget* GUIReader::widgetFromJsonFile(const std::string& fileName)
{
    // A copy: a script's custom reader may replace the path during the load.
    const std::string directory = directoryOf(fileName);
    _filePath = directory;
    const std::string text = fw::FileUtils::getInstance()->getStringFromFile(fileName);
    rapidjson::Document document;
    // Iterative, so deeply nested text cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    // Text that does not parse, including the empty text of an empty file, becomes an empty
    // object, because RapidJSON allows member lookup only on objects. The load does not stop here;
    // with no version text it goes on to the older property reader.
    if (document.HasParseError()) {
        document.SetObject();
    }

    const char* version = JsonValueAccess::getInstance()->textMember(document, "version");
    // The property reader is reference counted, so the deleter gives up its reference with
    // release() rather than delete. It runs on every way out of the method, after loadJsonLayout
    // has finished with the reader.
    std::unique_ptr<WidgetPropertiesReader, void (*)(WidgetPropertiesReader*)> reader(
        nullptr, [](WidgetPropertiesReader* r) { r->release(); });
    if (version && getVersionInteger(version) >= kNewerReaderVersion) {
        reader.reset(new (std::nothrow) WidgetPropertiesReader0300());
    } else {
        reader.reset(new (std::nothrow) WidgetPropertiesReader0250());
    }
    if (!reader) {
        return nullptr;
    }
    return reader->loadJsonLayout(document, directory, fileName);
}

fw::ui::Widget* GUIReader::widgetFromBinaryFile(const std::string& fileName)
{
    _filePath = directoryOf(fileName);
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const fw::Data data = files->getDataFromFile(files->fullPathForFilename(fileName));
    // Nothing to parse: a missing or empty file ends the load with null, whereas the JSON path
    // carries on with an empty object.
    if (data.isNull() || data.getSize() < 1) {
        return nullptr;
    }
    // Nodes look up their type, name and value through this loader, so it has to stay alive until
    // loadBinaryLayout returns.
    AtelierLoader loader;
    if (!loader.readAtelierBinBuff(data.getBytes(), static_cast<size_t>(data.getSize()))) {
        return nullptr;
    }
    stExpAtelierNode* root = loader.getRootNode();
    const int rootType = root->getType(&loader);
    // The version is looked for among the root's children, so a root that is neither an object nor
    // an array is refused.
    if (rootType != stExpAtelierNode::kObject && rootType != stExpAtelierNode::kArray) {
        return nullptr;
    }
    std::string version;
    stExpAtelierNode* members = root->getChildArray(&loader);
    // The first member named "version" wins. If there are no children or no such member, the
    // version stays empty, counts as 0 and the file is refused below.
    for (int i = 0; members && i < root->getChildNum(); ++i) {
        if (std::string(members[i].getName(&loader)) == "version") {
            version = members[i].getValue(&loader);
            break;
        }
    }
    // There is no fallback to the older property reader here, unlike in the JSON path: a lower
    // version gives null.
    if (getVersionInteger(version) < kNewerReaderVersion) {
        return nullptr;
    }
    WidgetPropertiesReader0300 reader;
    return reader.loadBinaryLayout(&loader, root, fileName);
}

void GUIReader::recordDesignSize(const std::string& fileName, const fw::Size& size)
{
    // The suffix is joined straight to the name, so "a.json" is kept under "a.jsonwidth" and
    // "a.jsonheight". Recording the same file again overwrites both entries.
    _designSizes[fileName + "width"] = fw::Value(size.width);
    _designSizes[fileName + "height"] = fw::Value(size.height);
}

fw::Size GUIReader::getDesignSize(const std::string& fileName) const
{
    const auto width = _designSizes.find(fileName + "width");
    const auto height = _designSizes.find(fileName + "height");
    return fw::Size(width == _designSizes.end() ? 0.0f : width->second.asFloat(),
                    height == _designSizes.end() ? 0.0f : height->second.asFloat());
}

void GUIReader::registerCustomReader(const std::string& className, fw::Ref* object, const ParseCallback& callback)
{
    // Both maps are written under the same key, so an object and its callback are replaced
    // together. Only the raw pointer is kept: the caller must keep the object alive for as long as
    // it can be looked up here.
    _customObjects[className] = object;
    _customCallbacks[className] = callback;
}

fw::Ref* GUIReader::getCustomReaderObject(const std::string& className) const
{
    const auto it = _customObjects.find(className);
    return it == _customObjects.end() ? nullptr : it->second;
}

const GUIReader::ParseCallback* GUIReader::getCustomParseCallback(const std::string& className) const
{
    const auto it = _customCallbacks.find(className);
    // A class registered with an empty callback is reported like an unregistered one, so a
    // non-null result can be called without a further check. The pointer leads into the map, and
    // registering the class again changes the function behind it.
    return it == _customCallbacks.end() || !it->second ? nullptr : &it->second;
}

} // namespace atelier
