// The fixture every SDK test stands on: a fresh app sandbox, and the device
// facts and screen back to the host's when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SandboxRoot.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceIdentifier.h"
#include "plat/DeviceInfo.h"
#include "plat/PropertyList.h"
#include "plat/Reachability.h"
#include "plat/ScreenSettings.h"
#include "plat/SecureStore.h"

namespace cvtest {

class CorvanelTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        plat::DeviceInfo::reset();
        plat::Reachability::reset();
        plat::DeviceIdentifier::setConfigured(std::nullopt);
        plat::ScreenSettings::setBounds(plat::Size{375, 667});
        plat::ScreenSettings::setScale(0.0f);
        plat::ScreenSettings::setIdiom(plat::DeviceIdiom::Unspecified);
        for (auto op : {plat::SecureStore::Operation::Add, plat::SecureStore::Operation::Load,
                        plat::SecureStore::Operation::Remove, plat::SecureStore::Operation::Update}) {
            plat::SecureStore::standard().injectFailure(op, std::nullopt);
        }
    }

    // The downloaded and the shipped resource bundles.
    std::string downloadedBundle() const { return sandbox.documents() + "/Corvanel/CorvanelResources.bundle"; }
    std::string shippedBundle() const { return sandbox.bundle() + "/CorvanelResources.bundle"; }

    static void writePlist(const std::string& path, const plat::Value& value)
    {
        fwtest::SandboxRoot::write(path, "");
        std::string error;
        ASSERT_TRUE(plat::writePropertyListFile(path, value, &error)) << error;
    }

    static plat::DefaultsStore& defaults() { return plat::DefaultsStore::standard(); }

    // A shipped string table whose text for every key of the real one is
    // the key itself, in every area, so that tests name keys.
    void useKeysAsTexts()
    {
        plat::Value real;
        std::string error;
        ASSERT_TRUE(plat::readPropertyListFile(CV_SHIPPED_BUNDLE "/LanguageKit.strings", &real, &error)) << error;
        plat::Value table = plat::Value::dict({});
        for (const auto& entry : real.dictItems()) {
            const std::string& tableKey = entry.first;
            const std::string key = tableKey.substr(0, tableKey.rfind('_'));
            for (const char* area : {"en", "id", "th", "ko", "zh-Hans", "zh-Hant"}) {
                table.set(key + "_" + area, key);
            }
        }
        writePlist(shippedBundle() + "/LanguageKit.strings", table);
    }

    fwtest::SandboxRoot sandbox;
};

} // namespace cvtest
