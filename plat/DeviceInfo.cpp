/*
 * Answers each fact from a slot that a setter may fill, and from the host or a fixed default while
 * the slot is empty. Getters go through read with a fallback and setters through put, both under
 * the mutex of the single Facts object. Host answers are not cached, so free space is measured
 * again on each call. Passing an empty optional to a setter clears that one fact.
 */
#include "plat/DeviceInfo.h"

#include <climits>
#include <mutex>

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "plat/DeviceDirectories.h"
#include "plat/DeviceIdentifier.h"

namespace plat {

namespace {

// An empty optional means not set, which differs from a fact set to an empty string or to 0.
struct Facts {
    std::mutex mutex;
    std::optional<std::string> name;
    std::optional<std::string> systemName;
    std::optional<std::string> systemVersion;
    std::optional<std::string> machine;
    std::optional<double> freeSpace;
    std::optional<unsigned long long> physicalMemory;
    std::optional<std::string> advertising;
    std::optional<std::string> vendor;
};

Facts& facts()
{
    static Facts f;
    return f;
}

std::string hostName()
{
    // The buffer starts zeroed and its last byte is withheld from gethostname, so a name cut short
    // without a terminator still ends in a NUL.
    char buf[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') {
        return "localhost";
    }
    return buf;
}

std::string unameMachine()
{
    struct utsname u;
    if (::uname(&u) != 0) {
        return std::string();
    }
    return u.machine;
}

// The slot must be a field of facts(), as that is the mutex taken here. Callers only bind a
// reference to it beforehand, which needs no lock.
template <typename T>
void put(std::optional<T>& slot, std::optional<T> value)
{
    Facts& f = facts();
    std::lock_guard<std::mutex> lock(f.mutex);
    slot = std::move(value);
}

// The fallback runs after the lock is released, so a system call or a folder lookup does not hold
// up other threads asking for facts.
template <typename T, typename Fallback>
T read(const std::optional<T>& slot, Fallback fallback)
{
    {
        Facts& f = facts();
        std::lock_guard<std::mutex> lock(f.mutex);
        if (slot) {
            return *slot;
        }
    }
    return fallback();
}

} // namespace

std::string DeviceInfo::name()
{
    return read(facts().name, hostName);
}

void DeviceInfo::setName(std::optional<std::string> name)
{
    put(facts().name, std::move(name));
}

std::string DeviceInfo::systemName()
{
    return read(facts().systemName, [] { return std::string("iOS"); });
}

void DeviceInfo::setSystemName(std::optional<std::string> name)
{
    put(facts().systemName, std::move(name));
}

std::string DeviceInfo::systemVersion()
{
    return read(facts().systemVersion, [] { return std::string("13.0"); });
}

void DeviceInfo::setSystemVersion(std::optional<std::string> version)
{
    put(facts().systemVersion, std::move(version));
}

std::string DeviceInfo::machine()
{
    return read(facts().machine, unameMachine);
}

void DeviceInfo::setMachine(std::optional<std::string> machine)
{
    put(facts().machine, std::move(machine));
}

double DeviceInfo::freeDiskSpace()
{
    return read(facts().freeSpace, [] {
        struct statvfs st;
        if (::statvfs(DeviceDirectories::getDocumentsDirectory().c_str(), &st) != 0) {
            return 0.0;
        }
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000000
        // blocks of 4096 bytes give 4096000000. Multiplying as doubles avoids integer overflow.
        return static_cast<double>(st.f_bavail) * static_cast<double>(st.f_frsize);
    });
}

void DeviceInfo::setFreeDiskSpace(std::optional<double> bytes)
{
    put(facts().freeSpace, bytes);
}

unsigned long long DeviceInfo::physicalMemory()
{
    return read(facts().physicalMemory, [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // sysconf answers -1 on failure, which the cast below would turn into a huge number.
        if (pages <= 0 || pageSize <= 0) {
            return 0ULL;
        }
        return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
    });
}

void DeviceInfo::setPhysicalMemory(std::optional<unsigned long long> bytes)
{
    put(facts().physicalMemory, bytes);
}

std::string DeviceInfo::advertisingIdentifier()
{
    return read(facts().advertising, [] { return std::string("00000000-0000-0000-0000-000000000000"); });
}

void DeviceInfo::setAdvertisingIdentifier(std::optional<std::string> identifier)
{
    put(facts().advertising, std::move(identifier));
}

std::string DeviceInfo::vendorIdentifier()
{
    // Made on the first call even if a vendor identifier is set, and untouched by reset, so
    // clearing the slot brings back the same UUID within a run.
    static const std::string perRun = DeviceIdentifier::makeUUID();
    return read(facts().vendor, [] { return perRun; });
}

void DeviceInfo::setVendorIdentifier(std::optional<std::string> identifier)
{
    put(facts().vendor, std::move(identifier));
}

void DeviceInfo::reset()
{
    Facts& f = facts();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.name.reset();
    f.systemName.reset();
    f.systemVersion.reset();
    f.machine.reset();
    f.freeSpace.reset();
    f.physicalMemory.reset();
    f.advertising.reset();
    f.vendor.reset();
}

} // namespace plat
