// The store's file of unfinished transactions as found on disk: any bytes
// load into a queue (or are set aside), and what loads survives a save and a
// second load.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/PaymentQueue.h"

namespace {
void useScratchSandbox()
{
    static const std::string* dir = [] {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "platstore.XXXXXX").string());
        if (::mkdtemp(made->data()) == nullptr) {
            std::abort();
        }
        plat::setLogSink([](const std::string&) {});
        plat::DeviceDirectories::setRoot(*made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*dir, ec);
        });
        return made;
    }();
    (void)dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    useScratchSandbox();
    const std::string path = plat::StoreSimulator::unfinishedTransactionsPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::filesystem::remove(path + ".damaged", ec);
    // Loading writes the receipt lines of bought transactions: one input's
    // receipt at a time.
    std::filesystem::remove(plat::DeviceDirectories::getAppStoreReceiptPath(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    plat::StoreSimulator::relaunch();
    const auto first = plat::StorePaymentQueue::defaultQueue().transactions();
    // Finishing nothing that is there still writes the queue back.
    plat::StoreSimulator::placeTransaction(plat::StoreTransactionState::Deferred, "probe");
    plat::StoreSimulator::relaunch();
    const auto second = plat::StorePaymentQueue::defaultQueue().transactions();
    if (second.size() != first.size() + 1) {
        std::abort();
    }
    for (size_t i = 0; i < first.size(); ++i) {
        if (second[i]->transactionState() != first[i]->transactionState() ||
            second[i]->transactionIdentifier() != first[i]->transactionIdentifier() ||
            second[i]->payment().productIdentifier != first[i]->payment().productIdentifier) {
            std::abort();
        }
    }
    return 0;
}
