#include "editor-support/atelier/armature/DataReaderHelper.h"

#include <algorithm>

#include "2d/Director.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"

namespace atelier {

namespace {
DataReaderHelper* s_reader = nullptr;
}

DataReaderHelper* DataReaderHelper::getInstance()
{
    if (!s_reader) {
        s_reader = new DataReaderHelper();
    }
    return s_reader;
}

void DataReaderHelper::destroyInstance()
{
    if (s_reader) {
        DataReaderHelper* reader = s_reader;
        s_reader = nullptr;
        reader->release();
    }
}

DataReaderHelper::~DataReaderHelper()
{
    // Undelivered requests end here: the step must not run on a dead reader.
    if (_pendingCount > 0) {
        fw::Director::getInstance()->getScheduler()->unschedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne),
                                                                this);
    }
    for (Delivery& d : _deliveries) {
        if (d.target) {
            d.target->release();
        }
    }
    if (s_reader == this) {
        s_reader = nullptr;
    }
}

bool DataReaderHelper::isArmatureFileLoaded(const std::string& fileName) const
{
    return std::find(_loadedFiles.begin(), _loadedFiles.end(), fileName) != _loadedFiles.end();
}

void DataReaderHelper::forgetArmatureFile(const std::string& fileName)
{
    auto it = std::find(_loadedFiles.begin(), _loadedFiles.end(), fileName);
    if (it != _loadedFiles.end()) {
        _loadedFiles.erase(it);
    }
}

void DataReaderHelper::loadArmatureFile(const std::string& fileName)
{
    if (isArmatureFileLoaded(fileName)) {
        return;
    }
    _loadedFiles.push_back(fileName);
    // The XML, JSON and binary decoders hand their records to the data
    // manager from here.
}

float DataReaderHelper::batchProgress() const
{
    if (_batchTotal == 0 && _pendingCount == 0) {
        return 1.0f;
    }
    return static_cast<float>(_batchTotal - _pendingCount) / static_cast<float>(_batchTotal);
}

void DataReaderHelper::loadArmatureFileAsync(const std::string& imagePath, const std::string& plistPath,
                                             const std::string& fileName, fw::Ref* target, fw::SEL_SCHEDULE selector)
{
    if (isArmatureFileLoaded(fileName)) {
        if (target && selector) {
            (target->*selector)(batchProgress());
        }
        return;
    }
    loadArmatureFile(fileName);
    if (_pendingCount == 0) {
        fw::Director::getInstance()->getScheduler()->schedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne), this,
                                                              0.0f, false);
    }
    ++_pendingCount;
    ++_batchTotal;
    if (target) {
        target->retain();
    }
    _deliveries.push_back(Delivery{fileName, imagePath, plistPath, target, selector});
}

void DataReaderHelper::deliverOne(float /*delta*/)
{
    if (_deliveries.empty()) {
        return;
    }
    Delivery d = _deliveries.front();
    _deliveries.pop_front();
    if (!d.imagePath.empty() && !d.plistPath.empty()) {
        ArmatureDataManager::getInstance()->addSpriteFrameFromFile(d.plistPath, d.imagePath, d.fileName);
    }
    --_pendingCount;
    if (d.target && d.selector) {
        (d.target->*d.selector)(batchProgress());
    }
    if (d.target) {
        d.target->release();
    }
    if (_pendingCount == 0) {
        _batchTotal = 0;
        fw::Director::getInstance()->getScheduler()->unschedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne),
                                                                this);
    }
}

} // namespace atelier
