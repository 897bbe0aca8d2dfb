/*
 * Fills and searches a process-wide list of materials. A folder walk passes each matching file to
 * the script compiler, and a first compile goes on to the translate manager, which is handed this
 * library so that the new materials can be registered here. The walk reaches its library through a
 * static pointer, so walks must not run at the same time on different threads.
 */
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"

#include <ftw.h>

#include <sys/stat.h>

#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

PAMaterialLibrary* s_library = nullptr;

// The walk's callback has no user argument: the library being filled.
PAMaterialLibrary* s_walking = nullptr;

int loadIfMaterial(const char* path, const struct stat* info, int flag, struct FTW*)
{
    // Regular files only: a pipe or device of that name would block or
    // never end.
    if (flag == FTW_F && info && S_ISREG(info->st_mode) &&
        FileUtils::getInstance()->getFileExtension(path) == ".material") {
        s_walking->loadMaterialFile(path);
    }
    // Zero tells nftw to go on, so a file that fails to load does not end the walk.
    return 0;
}

} // namespace

PAMaterialLibrary* PAMaterialLibrary::getInstance()
{
    if (!s_library) {
        s_library = new PAMaterialLibrary();
    }
    return s_library;
}

void PAMaterialLibrary::destroyInstance()
{
    delete s_library;
    s_library = nullptr;
}

PAMaterialLibrary::~PAMaterialLibrary()
{
    for (PAMaterial* material : _materials) {
        material->release();
    }
}

bool PAMaterialLibrary::registerMaterial(PAMaterial* material)
{
    if (!material || findMaterial(material->getName())) {
        return false;
    }
    // Balanced by the release in the destructor.
    material->retain();
    _materials.push_back(material);
    return true;
}

PAMaterial* PAMaterialLibrary::findMaterial(const std::string& name) const
{
    for (PAMaterial* material : _materials) {
        if (material->getName() == name) {
            return material;
        }
    }
    return nullptr;
}

bool PAMaterialLibrary::loadMaterialFile(const std::string& path)
{
    bool isFirstCompile = false;
    const PAAbstractNodeList* nodes = PAScriptCompiler::getInstance()->compile(path, isFirstCompile);
    if (!nodes || nodes->empty()) {
        return false;
    }
    if (isFirstCompile) {
        PATranslateManager::getInstance()->translateMaterialSystem(this, nodes);
    }
    return true;
}

void PAMaterialLibrary::loadMaterialFolder(const std::string& folder)
{
    // Kept and put back so that a walk started within another one leaves the outer walk's library
    // in place.
    PAMaterialLibrary* outer = s_walking;
    s_walking = this;
    // 500 limits the directories held open at once; without FTW_PHYS, symbolic links are followed.
    nftw(folder.c_str(), loadIfMaterial, 500, 0);
    s_walking = outer;
}

} // namespace fw
