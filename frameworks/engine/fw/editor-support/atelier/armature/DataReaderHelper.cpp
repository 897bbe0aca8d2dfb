/*
 * Loads armature files, either at once or through a worker thread, and hands the decoded records
 * to ArmatureDataManager. An asynchronous load reads the file on the calling thread, decodes it on
 * the worker into an ArmatureLoadContext, and is finished by deliverOne, which the scheduler runs
 * to pass one result at a time to the manager and call the requester back. Requests, results and
 * the decoded armatures each have their own lock; the counters and the list of loaded files have
 * none and belong to the calling thread.
 */
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/DataReaderHelperBinary.h"

#include <algorithm>
#include <system_error>

#include "2d/core/Director.h"
#include "editor-support/atelier/armature/AnimationData.h"
#include "editor-support/atelier/armature/ArmatureData.h"
#include "editor-support/atelier/armature/ArmatureDataManager.h"
#include "editor-support/atelier/armature/TextureData.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {

DataReaderHelper* s_reader = nullptr;

std::string basePathOf(const std::string& fileName)
{
    // The slash stays, so names can be appended directly: "hero/a.xml" gives "hero/", and a bare
    // "a.xml" gives an empty path.
    const size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string readWholeFile(const std::string& fileName)
{
    fw::FileUtils* files = fw::FileUtils::getInstance();
    return files->getStringFromFile(files->fullPathForFilename(fileName));
}

// Kept (retained) for the main thread when decoding on a worker, else
// handed to the manager at once; null data is dropped.
template <class T>
void keepOrAdd(bool onWorker, std::vector<std::pair<std::string, T*>>& list, const std::string& name, T* data,
               void (ArmatureDataManager::*add)(const std::string&, T*, const std::string&),
               const std::string& fileName)
{
    if (!data) {
        return;
    }
    if (onWorker) {
        // This reference is given back by releaseAll, after delivery or when the context is
        // destroyed.
        data->retain();
        list.emplace_back(name, data);
    } else {
        (ArmatureDataManager::getInstance()->*add)(name, data, fileName);
    }
}

template <class T>
void releaseAll(std::vector<std::pair<std::string, T*>>& list)
{
    for (auto& entry : list) {
        entry.second->release();
    }
    list.clear();
}

} // namespace

// --- ArmatureLoadContext ----------------------------------------------------

ArmatureLoadContext::~ArmatureLoadContext()
{
    // Still holds records only if the load was never delivered; deliverRecords leaves the lists
    // empty.
    releaseAll(_armatures);
    releaseAll(_animations);
    releaseAll(_textures);
}

void ArmatureLoadContext::addArmatureData(const std::string& name, ArmatureData* data)
{
    keepOrAdd(onWorker, _armatures, name, data, &ArmatureDataManager::addArmatureData, fileName);
}

void ArmatureLoadContext::addAnimationData(const std::string& name, AnimationData* data)
{
    keepOrAdd(onWorker, _animations, name, data, &ArmatureDataManager::addAnimationData, fileName);
}

void ArmatureLoadContext::addTextureData(const std::string& name, TextureData* data)
{
    keepOrAdd(onWorker, _textures, name, data, &ArmatureDataManager::addTextureData, fileName);
}

void ArmatureLoadContext::addSpriteSheet(const std::string& path)
{
    if (!autoLoadSpriteFiles || !fw::acceptReferencedName("DataReaderHelper", path, basePath)) {
        return;
    }
    const size_t dot = path.find_last_of('.');
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    // Sprite sheets are loaded by deliverOne, not on the worker, so only the stem is queued. With
    // base path "ui/", the name "hero.png" becomes "hero" and later "ui/hero.plist" with
    // "ui/hero.png".
    if (onWorker) {
        spriteSheetQueue.push_back(stem);
    } else {
        ArmatureDataManager::getInstance()->addSpriteFrameFromFile(basePath + stem + ".plist", basePath + stem + ".png",
                                                                   fileName);
    }
}

void ArmatureLoadContext::readArmatureData(const std::string& name,
                                           const std::function<void(const ArmatureData*)>& reader) const
{
    // The latest of this file's own records wins, as it would in the manager.
    for (auto it = _armatures.rbegin(); it != _armatures.rend(); ++it) {
        if (it->first == name) {
            reader(it->second);
            return;
        }
    }
    // Next come armatures that other files have decoded but not yet delivered, so a file can refer
    // to one queued just before it. The manager is asked last.
    if (_loader && _loader->readDecodedArmature(name, reader)) {
        return;
    }
    ArmatureDataManager::getInstance()->readArmatureData(name, reader);
}

void ArmatureLoadContext::deliverRecords()
{
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    for (auto& entry : _armatures) {
        manager->addArmatureData(entry.first, entry.second, fileName);
    }
    for (auto& entry : _animations) {
        manager->addAnimationData(entry.first, entry.second, fileName);
    }
    for (auto& entry : _textures) {
        manager->addTextureData(entry.first, entry.second, fileName);
    }
    // The manager has been given the records by now, so the context's own references can go.
    releaseAll(_armatures);
    releaseAll(_animations);
    releaseAll(_textures);
}

// --- DataReaderHelper -------------------------------------------------------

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
        // Cleared before the release, so a getInstance call made during teardown creates a new
        // reader instead of returning the dying one.
        s_reader = nullptr;
        reader->release();
    }
}

DataReaderHelper::DataReaderHelper()
{
    _decoders[static_cast<int>(ArmatureFileKind::Xml)] = &DataReaderHelper::readXmlData;
    _decoders[static_cast<int>(ArmatureFileKind::Json)] = &DataReaderHelper::readJsonData;
    _decoders[static_cast<int>(ArmatureFileKind::Binary)] = &readBinaryData;
}

DataReaderHelper::~DataReaderHelper()
{
    // The delivery step must never run on a dead loader.
    if (_pendingCount > 0) {
        fw::Director::getInstance()->getScheduler()->unschedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne),
                                                                this);
    }
    {
        std::lock_guard<std::mutex> lock(_requestLock);
        // Set under the lock so that the worker cannot test the condition, miss the change and
        // then sleep through the notification.
        _quitRequested = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) {
        // Waits for a decode in progress to finish; the queues may be emptied without locks only
        // after this.
        _worker.join();
    }
    // Nothing else touches the queues now: drop what was never delivered.
    for (auto& request : _requests) {
        if (request->target) {
            request->target->release();
        }
    }
    for (Result& result : _results) {
        if (result.request->target) {
            result.request->target->release();
        }
    }
    _requests.clear();
    _results.clear();
    for (auto& entry : _decoded) {
        entry.second->release();
    }
    _decoded.clear();
    if (s_reader == this) {
        s_reader = nullptr;
    }
}

// Affects loads started later; a request already queued carries its own copy of the decoder.
void DataReaderHelper::setDecoder(ArmatureFileKind kind, ArmatureDecoder decoder)
{
    _decoders[static_cast<int>(kind)] = std::move(decoder);
}

const ArmatureDecoder* DataReaderHelper::decoderFor(const std::string& extension, bool unknownAsXml) const
{
    if (extension == ".xml") {
        return &_decoders[static_cast<int>(ArmatureFileKind::Xml)];
    }
    if (extension == ".json" || extension == ".exportjson") {
        return &_decoders[static_cast<int>(ArmatureFileKind::Json)];
    }
    if (extension == ".atb") {
        return &_decoders[static_cast<int>(ArmatureFileKind::Binary)];
    }
    return unknownAsXml ? &_decoders[static_cast<int>(ArmatureFileKind::Xml)] : nullptr;
}

bool DataReaderHelper::isArmatureFileLoaded(const std::string& fileName) const
{
    return std::find(_loadedFiles.begin(), _loadedFiles.end(), fileName) != _loadedFiles.end();
}

// Lets the next load read the file again; records already handed to the manager are not touched.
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
    // Listed before it is read, so a file that is empty or has no decoder also counts as loaded
    // and is not tried again until it is forgotten.
    _loadedFiles.push_back(fileName);

    ArmatureLoadContext context;
    context.fileName = fileName;
    context.basePath = basePathOf(fileName);
    context.autoLoadSpriteFiles = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    const std::string content = readWholeFile(fileName);
    const ArmatureDecoder* decoder = decoderFor(fw::FileUtils::getInstance()->getFileExtension(fileName), false);
    if (decoder && *decoder) {
        (*decoder)(content, context);
    }
}

float DataReaderHelper::batchProgress() const
{
    if (_batchTotal == 0 && _pendingCount == 0) {
        return 1.0f;
    }
    // With 4 files requested and 1 pending this is 0.75. Requests that join a running batch raise
    // both counts, so progress can fall: 2 pending of 4 is 0.5, and 4 more make it 6 of 8, or
    // 0.25.
    return static_cast<float>(_batchTotal - _pendingCount) / static_cast<float>(_batchTotal);
}

bool DataReaderHelper::startWorker()
{
    try {
        // The constructor throws when the system can't start a thread; _worker then stays
        // unjoinable, which is what loadArmatureFileAsync tests.
        _worker = std::thread(&DataReaderHelper::workerLoop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void DataReaderHelper::loadArmatureFileAsync(const std::string& imagePath, const std::string& plistPath,
                                             const std::string& fileName, fw::Ref* target, fw::SEL_SCHEDULE selector)
{
    // The list also holds files still waiting in the queue, so this immediate callback can come
    // before the data is there; it reports the progress of the current batch.
    if (isArmatureFileLoaded(fileName)) {
        if (target && selector) {
            (target->*selector)(batchProgress());
        }
        return;
    }
    _loadedFiles.push_back(fileName);
    // Tried once per loader: after a failure, later loads are decoded on the calling thread.
    if (!_workerTried) {
        _workerTried = true;
        startWorker();
    }
    // Only the first pending file schedules the delivery step, which runs every frame until
    // deliverOne finds nothing pending and unschedules it.
    if (_pendingCount == 0) {
        fw::Director::getInstance()->getScheduler()->schedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne), this,
                                                              0.0f, false);
    }
    ++_pendingCount;
    ++_batchTotal;
    if (target) {
        // Keeps the target alive until its callback; the matching release is in deliverOne, or in
        // the destructor if the result is never delivered.
        target->retain();
    }

    auto request = std::make_unique<Request>();
    request->fileName = fileName;
    request->basePath = basePathOf(fileName);
    request->imagePath = imagePath;
    request->plistPath = plistPath;
    request->target = target;
    request->selector = selector;
    // The setting and the content are fetched here so that decode needs neither the manager nor
    // the file utilities for them on the worker.
    request->autoLoadSpriteFiles = ArmatureDataManager::getInstance()->isAutoLoadSpriteFile();
    request->content = readWholeFile(fileName);
    // An unknown extension is read as XML here, as files of the editor's
    // first versions were.
    if (const ArmatureDecoder* decoder = decoderFor(fw::FileUtils::getInstance()->getFileExtension(fileName), true)) {
        request->decoder = *decoder;
    }

    if (!_worker.joinable()) {
        // No thread could be started: decode here, deliver as usual.
        decodeAndQueue(std::move(request));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_requestLock);
        _requests.push_back(std::move(request));
    }
    _wake.notify_one();
}

std::unique_ptr<ArmatureLoadContext> DataReaderHelper::decode(Request& request) const
{
    auto context = std::make_unique<ArmatureLoadContext>();
    // Set even when there is no thread and this runs on the caller: the flag makes the context
    // keep its records for deliverOne.
    context->onWorker = true;
    context->_loader = this;
    context->fileName = request.fileName;
    context->basePath = request.basePath;
    context->autoLoadSpriteFiles = request.autoLoadSpriteFiles;
    // Without a decoder the context stays empty but is still delivered, so the pending count goes
    // down and the target is called.
    if (request.decoder) {
        request.decoder(request.content, *context);
    }
    // The bytes are not needed once decoded.
    std::string().swap(request.content);
    return context;
}

void DataReaderHelper::workerLoop()
{
    for (;;) {
        std::unique_ptr<Request> request;
        {
            std::unique_lock<std::mutex> lock(_requestLock);
            // The condition is tested again after each wakeup, so a spurious one does no harm.
            // Quitting takes priority over requests still queued.
            _wake.wait(lock, [this] { return _quitRequested || !_requests.empty(); });
            if (_quitRequested) {
                return; // what is still queued is dropped by the destructor
            }
            request = std::move(_requests.front());
            _requests.pop_front();
        }
        // Runs after the lock is released, so new requests can be queued during a long decode.
        decodeAndQueue(std::move(request));
    }
}

bool DataReaderHelper::readDecodedArmature(const std::string& name,
                                           const std::function<void(const ArmatureData*)>& reader) const
{
    // The lock is held while the reader runs, which keeps the record from being withdrawn under
    // it. The reader must not look up another armature through this loader, because the mutex is
    // not recursive.
    std::lock_guard<std::mutex> lock(_decodedLock);
    for (auto it = _decoded.rbegin(); it != _decoded.rend(); ++it) {
        if (it->first == name) {
            reader(it->second);
            return true;
        }
    }
    return false;
}

void DataReaderHelper::publishDecoded(const ArmatureLoadContext& context)
{
    std::lock_guard<std::mutex> lock(_decodedLock);
    for (const auto& entry : context._armatures) {
        // The list takes its own reference, separate from the context's, and withdrawDecoded gives
        // it back.
        entry.second->retain();
        _decoded.push_back(entry);
    }
}

void DataReaderHelper::withdrawDecoded(const std::vector<std::pair<std::string, ArmatureData*>>& armatures)
{
    std::lock_guard<std::mutex> lock(_decodedLock);
    for (const auto& entry : armatures) {
        // Matches both name and pointer, so an armature of the same name from another file stays
        // in the list.
        auto it = std::find(_decoded.begin(), _decoded.end(), entry);
        if (it != _decoded.end()) {
            it->second->release();
            _decoded.erase(it);
        }
    }
}

void DataReaderHelper::decodeAndQueue(std::unique_ptr<Request> request)
{
    Result result;
    result.context = decode(*request);
    result.request = std::move(request);
    // Published before the result is queued. The other way round, deliverOne could withdraw the
    // armatures before they were listed, and they would then stay in the list after delivery.
    publishDecoded(*result.context);
    std::lock_guard<std::mutex> lock(_resultLock);
    _results.push_back(std::move(result));
}

// Delivers at most one file per call, which spreads the cost of sprite sheets and callbacks over
// several frames.
void DataReaderHelper::deliverOne(float /*delta*/)
{
    Result result;
    {
        std::lock_guard<std::mutex> lock(_resultLock);
        if (_results.empty()) {
            return;
        }
        result = std::move(_results.front());
        _results.pop_front();
    }
    // Keep the loader alive through callbacks that may destroy it.
    retain();
    Request& request = *result.request;
    ArmatureLoadContext& context = *result.context;
    // Into the manager first, then out of the decoded list, so a lookup on
    // the worker always finds the armature in one of the two.
    // (The decoded list's own references keep the records alive meanwhile.)
    const auto armatures = context._armatures;
    // Empties the context's lists, so the withdrawal below works from the copy taken above.
    context.deliverRecords();
    withdrawDecoded(armatures);
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    if (!request.imagePath.empty() && !request.plistPath.empty()) {
        manager->addSpriteFrameFromFile(request.plistPath, request.imagePath, context.fileName);
    }
    for (const std::string& sheet : context.spriteSheetQueue) {
        manager->addSpriteFrameFromFile(context.basePath + sheet + ".plist", context.basePath + sheet + ".png",
                                        context.fileName);
    }

    --_pendingCount;
    // Computed before the batch total is reset, so the last file of a batch of 3 reports 3 / 3, or
    // 1.
    const float progress = batchProgress();
    if (_pendingCount == 0) {
        // Unscheduled before the callback, which may start the next batch.
        _batchTotal = 0;
        fw::Director::getInstance()->getScheduler()->unschedule(FW_SCHEDULE_SELECTOR(DataReaderHelper::deliverOne),
                                                                this);
    }
    if (request.target && request.selector) {
        (request.target->*request.selector)(progress);
    }
    if (request.target) {
        request.target->release();
    }
    // Has to come last: if a callback gave up the loader, this release destroys it and no member
    // may be used afterwards.
    release();
}

} // namespace atelier
