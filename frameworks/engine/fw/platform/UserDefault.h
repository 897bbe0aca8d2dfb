// The engine's small persistent key-value store for settings and progress.
// Values live in the device's defaults store; the older "UserDefault.xml" in
// the caches folder is still read and migrated into it key by key.
#pragma once

#include <string>

#include "base/Data.h"
#include "base/SharedInstance.h"

namespace fw {

class UserDefault {
public:
    virtual bool getBoolForKey(const char* key, bool defaultValue);
    virtual int getIntegerForKey(const char* key, int defaultValue);
    virtual float getFloatForKey(const char* key, float defaultValue);
    virtual double getDoubleForKey(const char* key, double defaultValue);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue);
    virtual Data getDataForKey(const char* key, const Data& defaultValue);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes the stored values to disk now.
    virtual void flush();
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    bool getBoolForKey(const char* key);
    int getIntegerForKey(const char* key);
    float getFloatForKey(const char* key);
    double getDoubleForKey(const char* key);
    std::string getStringForKey(const char* key);

    static UserDefault* getInstance();
    static void destroyInstance();
    // The legacy file's path, fixed by the first getInstance.
    static const std::string& getXMLFilePath();
    static bool isXMLFileExist();

protected:
    friend class LazyInstance<UserDefault>;
    UserDefault();

private:
    static std::string s_filePath;
};

} // namespace fw
