// The file utilities of the device: relative names are found in the
// application bundle, absolute paths through the file manager, and property
// lists go through the device's property-list reader and writer.
#pragma once

#include <memory>
#include <string>

#include "platform/FileUtils.h"

namespace fw {

class FileUtilsApple : public FileUtils {
public:
    ~FileUtilsApple() override;

    std::string getWritablePath() const override;
    std::vector<std::string> getSearchFolders() const override;
    ValueMap getValueMapFromFile(const std::string& filename) override;
    ValueMap getValueMapFromData(const char* filedata, int filesize) override;
    bool writeToFile(ValueMap& dict, const std::string& fullPath) override;
    ValueVector getValueVectorFromFile(const std::string& filename) override;
    bool createDirectory(const std::string& path) override;

protected:
    friend class FileUtils;
    FileUtilsApple();

    bool isFileExistInternal(const std::string& filePath) const override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& filename) const override;
    void valueMapCompact(ValueMap& valueMap) override;
    void valueVectorCompact(ValueVector& valueVector) override;

private:
    class Bundle;
    std::unique_ptr<Bundle> _bundle;
};

} // namespace fw
