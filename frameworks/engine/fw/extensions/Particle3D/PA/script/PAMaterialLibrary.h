// Every particle material by name, process-wide, in order of registration.
// Materials are never unloaded; a name is registered once and the first
// material of a name stays in force.
#pragma once

#include <string>
#include <vector>

namespace fw {

class PAMaterial;

class PAMaterialLibrary {
public:
    static PAMaterialLibrary* getInstance();
    // Releases every material; the next getInstance starts empty.
    static void destroyInstance();

    PAMaterialLibrary() = default;
    PAMaterialLibrary(const PAMaterialLibrary&) = delete;
    PAMaterialLibrary& operator=(const PAMaterialLibrary&) = delete;
    ~PAMaterialLibrary();

    // False, retaining nothing, for null or a name already registered.
    bool registerMaterial(PAMaterial* material);
    // The first material of exactly that name, or null.
    PAMaterial* findMaterial(const std::string& name) const;
    const std::vector<PAMaterial*>& getMaterials() const { return _materials; }

    // Compiles and translates a material file; false when it cannot be read
    // or holds nothing. A file compiled before is not translated again.
    bool loadMaterialFile(const std::string& path);
    // Loads every regular file named *.material (in any case) in the folder
    // and the folders below it, in the order of the walk. A missing folder
    // loads nothing.
    void loadMaterialFolder(const std::string& folder);

private:
    std::vector<PAMaterial*> _materials;
};

} // namespace fw
