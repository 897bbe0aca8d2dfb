#include "CorvanelFacade.h"

namespace {

cv::CorvanelManager& sdk()
{
    return cv::CorvanelManager::shareInstance();
}

} // namespace

CorvanelFacade::CorvanelFacade() = default;

void CorvanelFacade::setDelegate(PublisherFacadeDelegate* delegate)
{
    _delegate = delegate;
    sdk().setDelegate(delegate ? this : nullptr);
}

CorvanelFacade::~CorvanelFacade()
{
    if (sdk().delegate() == this) {
        sdk().setDelegate(nullptr);
    }
}

plat::Value CorvanelFacade::errorValue(const plat::Error& error)
{
    return plat::Value::dict({{"domain", error.domain}, {"code", static_cast<long long>(error.code)}});
}

// The SDK shows its screens over the key window's root view: the game hands
// no view of its own across.
void CorvanelFacade::corvanelStartWithSuperView(PublisherView*, Completion completion)
{
    sdk().corvanelStartWithSuperViewAndCompletion(
        nullptr, [completion](const plat::Value& result, const plat::Error* error) {
            if (completion) {
                completion(result, error ? errorValue(*error) : plat::Value());
            }
        });
}

void CorvanelFacade::corvanelLoginWithSuperView(PublisherView*, Completion completion)
{
    sdk().corvanelLoginWithSuperViewAndCompletion(
        nullptr, [completion](const plat::Value* record, const plat::Error* error) {
            if (completion) {
                completion(record ? *record : plat::Value(), error ? errorValue(*error) : plat::Value());
            }
        });
}

bool CorvanelFacade::corvanelLogout()
{
    return sdk().corvanelLogout();
}

void CorvanelFacade::corvanelNeedRelogin()
{
    if (_delegate) {
        _delegate->corvanelNeedRelogin();
    }
}

bool CorvanelFacade::didFinishLaunchingWithOptions(const plat::Value& options)
{
    return sdk().didFinishLaunchingWithOptions(options);
}

bool CorvanelFacade::openURLWithOptions(const std::string& url, const plat::Value& options)
{
    return sdk().openURLOptions(url, options);
}

bool CorvanelFacade::openURLFromSourceApplication(const std::string& url, const std::string& sourceApplication,
                                                  const plat::Value& annotation)
{
    return sdk().openURLSourceApplicationAnnotation(url, sourceApplication, annotation);
}

bool CorvanelFacade::handleOpenURL(const std::string& url)
{
    return sdk().handleOpenURL(url);
}

void CorvanelFacade::willResignActive()
{
    sdk().applicationWillResignActive();
}

void CorvanelFacade::didBecomeActive()
{
    sdk().applicationDidBecomeActive();
}

void CorvanelFacade::didEnterBackground()
{
    sdk().applicationDidEnterBackground();
}

void CorvanelFacade::willEnterForeground()
{
    sdk().applicationWillEnterForeground();
}

void CorvanelFacade::willTerminate()
{
    sdk().applicationWillTerminate();
}

void CorvanelFacade::didRegisterForRemoteNotificationsWithDeviceToken(const plat::Value::Bytes& token)
{
    sdk().didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void CorvanelFacade::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    sdk().didFailToRegisterForRemoteNotificationsWithError(error);
}
