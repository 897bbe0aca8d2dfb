// Loads armature files for the armature data manager, once per name until
// the name is forgotten. A synchronous load decodes on the calling thread;
// an asynchronous one reads the file on the main thread, decodes it on one
// worker thread into records of its own, and hands them to the data manager
// on the main thread, one file per frame, from a scheduled step.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/Scheduler.h"

namespace atelier {

class AnimationData;
class ArmatureData;
class DataReaderHelper;
class FrameData;
class MovementBoneData;
class TextureData;

enum class ArmatureFileKind { Xml = 0, Json = 1, Binary = 2 };

// The state of decoding one file, handed to its decoder. On the worker
// (`onWorker`) records and sheets are kept here and handed over on the main
// thread; otherwise they go straight to the data manager.
class ArmatureLoadContext {
public:
    ArmatureLoadContext() = default;
    ~ArmatureLoadContext();
    ArmatureLoadContext(const ArmatureLoadContext&) = delete;
    ArmatureLoadContext& operator=(const ArmatureLoadContext&) = delete;

    // Each takes its own reference; the decoder keeps (and releases) its own.
    void addArmatureData(const std::string& name, ArmatureData* data);
    void addAnimationData(const std::string& name, AnimationData* data);
    void addTextureData(const std::string& name, TextureData* data);
    // A sheet the file names ("config_file_path"), relative to the file's
    // folder; its extension is dropped and ".plist" and ".png" are loaded.
    // Ignored unless sheets are loaded automatically.
    void addSpriteSheet(const std::string& path);
    // Runs `reader` on the armature of that name (null when there is none):
    // one decoded from this file first, then one decoded earlier on the
    // worker and not yet delivered, else the data manager's (read under the
    // manager's lock so the main thread cannot change it meanwhile).
    void readArmatureData(const std::string& name, const std::function<void(const ArmatureData*)>& reader) const;

    bool onWorker = false;
    bool autoLoadSpriteFiles = false;
    std::string fileName;
    std::string basePath; // up to and including the last "/"
    float contentScale = 0.0f;
    float toolVersion = 0.0f;
    float editorVersion = 0.0f;
    std::deque<std::string> spriteSheetQueue; // without extension, worker only

private:
    friend class DataReaderHelper;
    template <class T>
    using Named = std::vector<std::pair<std::string, T*>>;
    // Hands what the worker decoded to the data manager (main thread).
    void deliverRecords();

    const DataReaderHelper* _loader = nullptr; // set on the worker's path
    Named<ArmatureData> _armatures;
    Named<AnimationData> _animations;
    Named<TextureData> _textures;
};

using ArmatureDecoder = std::function<void(const std::string& content, ArmatureLoadContext& context)>;

class DataReaderHelper : public fw::Ref {
    friend class ArmatureLoadContext;

public:
    static DataReaderHelper* getInstance();
    // Forgets every loaded name and ends the loader: its worker is joined and
    // requests not yet delivered are dropped, their targets released.
    static void destroyInstance();

    // Synchronous: returns when the file's records are in the data manager.
    void loadArmatureFile(const std::string& fileName);
    // The target hears the batch's progress (0 to 1) through the selector,
    // on the main thread; it is retained until its file is delivered.
    void loadArmatureFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& fileName,
                               fw::Ref* target, fw::SEL_SCHEDULE selector);
    // The next load of the name reads the file again.
    void forgetArmatureFile(const std::string& fileName);
    bool isArmatureFileLoaded(const std::string& fileName) const;

    // The decoder of one kind of file; chosen on the main thread when a load
    // starts. A kind without one decodes nothing.
    void setDecoder(ArmatureFileKind kind, ArmatureDecoder decoder);

    // The armature XML file; records go to the context.
    static void readXmlData(const std::string& text, ArmatureLoadContext& context);
    // The armature JSON file the animation editor exports.
    static void readJsonData(const std::string& text, ArmatureLoadContext& context);
    // From the last frame back: an earlier skew more than half a turn from
    // the next one is moved a whole turn towards it, so tweens go the short
    // way round.
    static void foldSkews(MovementBoneData* movementBone);
    // Older files give frames durations only: the movement ends with a copy
    // of its last frame placed at the end of the last one (none without
    // frames).
    static void closeMovementBone(MovementBoneData* movementBone);
    // Adds a frame just read and releases the reader's reference; with
    // `byDuration` (older files) the frame starts where the frames before it
    // end and the movement's duration grows by the frame's.
    static void addMovementFrame(MovementBoneData* movementBone, FrameData* frame, bool byDuration);

    // Positions read from files are multiplied by this.
    static float positionReadScale;

    ~DataReaderHelper() override;

private:
    struct Request {
        std::string fileName;
        std::string basePath;
        std::string content;
        std::string imagePath;
        std::string plistPath;
        ArmatureDecoder decoder;
        bool autoLoadSpriteFiles = false;
        fw::Ref* target = nullptr;
        fw::SEL_SCHEDULE selector = nullptr;
    };
    struct Result {
        std::unique_ptr<Request> request;
        std::unique_ptr<ArmatureLoadContext> context;
    };

    DataReaderHelper();
    bool startWorker();
    void workerLoop();
    std::unique_ptr<ArmatureLoadContext> decode(Request& request) const;
    // Decodes the request on the calling thread, makes its armatures
    // findable and queues the result for delivery on the main thread.
    void decodeAndQueue(std::unique_ptr<Request> request);
    void deliverOne(float delta);
    float batchProgress() const;
    const ArmatureDecoder* decoderFor(const std::string& extension, bool unknownAsXml) const;

    // Main thread only.
    std::vector<std::string> _loadedFiles;
    uint64_t _pendingCount = 0;
    uint64_t _batchTotal = 0;
    ArmatureDecoder _decoders[3];
    bool _workerTried = false;

    std::mutex _requestLock; // guards _requests and _quitRequested
    std::condition_variable _wake;
    std::deque<std::unique_ptr<Request>> _requests;
    bool _quitRequested = false;

    std::mutex _resultLock; // guards _results
    std::deque<Result> _results;

    // Armatures decoded on the worker and not yet in the data manager, so a
    // later file of the batch finds them; each leaves only once the manager
    // has it.
    mutable std::mutex _decodedLock;
    std::vector<std::pair<std::string, ArmatureData*>> _decoded;
    bool readDecodedArmature(const std::string& name, const std::function<void(const ArmatureData*)>& reader) const;
    void publishDecoded(const ArmatureLoadContext& context);
    void withdrawDecoded(const std::vector<std::pair<std::string, ArmatureData*>>& armatures);

    std::thread _worker;
};

} // namespace atelier
