// What the font fuzz targets share: a headless GL context made current once
// (pages are real textures when the machine has one), the director, and a
// scratch folder for the files the readers are given.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "2d/core/Director.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "platform/linux-host/GLContext.h"

namespace fw::test {

struct FontFuzzSetting {
    std::unique_ptr<fw::host::GLContext> context;
    std::string dir;

    FontFuzzSetting()
    {
        std::string why;
        context = fw::host::GLContext::createHeadless(&why);
        if (context && context->makeCurrent()) {
            fw::loadHostGLExtensions();
            fw::Configuration::getInstance()->gatherGPUInfo();
        }
        Director::getInstance();
        std::string pattern = (std::filesystem::temp_directory_path() / "fwfontfuzz.XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir = pattern;
        }
    }
    ~FontFuzzSetting()
    {
        if (!dir.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    static FontFuzzSetting& get()
    {
        static FontFuzzSetting setting;
        return setting;
    }
};

} // namespace fw::test
