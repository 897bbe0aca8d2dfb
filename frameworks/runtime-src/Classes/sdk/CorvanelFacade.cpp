#include "CorvanelFacade.h"

#include "Manager/BQRealManager.h"
#include "Share/CVFacebookShare.h"
#include "Share/CVLineShare.h"
#include "Views/BQAlertView.h"
#include "plat/ui/Window.h"

namespace {

cv::CorvanelManager& sdk()
{
    return cv::CorvanelManager::shareInstance();
}

// The SDK's (result, error) as the game's: exactly one set.
cv::CorvanelManager::ResultBlock resultBlock(PublisherFacade::Completion completion)
{
    return [completion](const plat::Value* result, const plat::Error* error) {
        if (completion) {
            completion(result && !error ? *result : plat::Value(),
                       error ? CorvanelFacade::errorValue(*error) : plat::Value());
        }
    };
}

// The key window's root controller, which the SDK's dialogs are shown from.
plat::ui::ViewController* rootViewController()
{
    plat::ui::Window* window = plat::ui::Window::keyWindow();
    // Null when there is no key window; the share call then receives a null controller.
    return window ? window->rootViewController().get() : nullptr;
}

} // namespace

CorvanelFacade::CorvanelFacade() = default;

void CorvanelFacade::setDelegate(PublisherFacadeDelegate* delegate)
{
    _delegate = delegate;
    // The SDK is given this object, not the game's delegate, so its request arrives at
    // corvanelNeedRelogin below and goes on from there.
    sdk().setDelegate(delegate ? this : nullptr);
}

CorvanelFacade::~CorvanelFacade()
{
    // The manager outlives this object and would keep a dangling pointer. The comparison leaves
    // alone another delegate that was registered in the meantime.
    if (sdk().delegate() == this) {
        sdk().setDelegate(nullptr);
    }
}

plat::Value CorvanelFacade::errorValue(const plat::Error& error)
{
    return plat::Value::dict({{"domain", error.domain},
                              {"code", static_cast<long long>(error.code)},
                              {"NSLocalizedDescription", error.localizedDescription()}});
}

// The SDK shows its screens over the key window's root view: the game hands
// no view of its own across.
void CorvanelFacade::corvanelStartWithSuperView(PublisherView*, Completion completion)
{
    // The result arrives by reference and is passed on even beside an error; only the error can be
    // a null pointer here.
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
                // Record and error are converted independently, unlike in resultBlock: if the SDK
                // sets both, the caller sees both.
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

// This and the application events below are plain forwarding: no state is kept, and where the SDK
// answers with a bool, that answer is returned unchanged.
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

void CorvanelFacade::corvanelCheckServerWithServerId(const std::string& serverId, Completion completion)
{
    // When the SDK reports no error, resultBlock passes a null error value, which RQPlatform's
    // ServerIDVerify answers as "0"; an error becomes a dictionary and is answered as "1".
    sdk().corvanelCheckServerWithServerIdAndCompletion(serverId, resultBlock(std::move(completion)));
}

void CorvanelFacade::corvanelStoreWithProItemid(const std::string& itemId, Completion completion)
{
    sdk().corvanelStoreWithProItemidAndCompletion(itemId, resultBlock(std::move(completion)));
}

void CorvanelFacade::corvanelLogEventWithName(const std::string& name, const plat::Value& parameters)
{
    // A null value becomes an absent optional, so the SDK can tell "no parameters" from a value;
    // the dictionary sent for LevelChanged goes through as it is.
    sdk().corvanelLogEventWithNameParameters(name, parameters.isNull() ? std::nullopt
                                                                       : std::optional<plat::Value>(parameters));
}

bool CorvanelFacade::corvanelSaveRoleName(const std::string& name, const std::string& roleId, const std::string& level)
{
    // All three arguments are strings, so the compiler will not notice a swap: the order is name,
    // role, level.
    return sdk().corvanelSaveRoleNameAndRoleIdAndRoleLevel(name, roleId, level);
}

bool CorvanelFacade::corvanelNewRoleName(const std::string& name, const std::string& roleId)
{
    return sdk().corvanelNewRoleNameAndRoleId(name, roleId);
}

void CorvanelFacade::corvanelCsWithSuperView(PublisherView*)
{
    sdk().corvanelCsWithSuperView(nullptr);
}

void CorvanelFacade::corvanelMemberCenterWithSuperView(PublisherView*)
{
    sdk().corvanelMemberCenterWithSuperView(nullptr);
}

void CorvanelFacade::corvanelAPPScore()
{
    sdk().corvanelAPPScore();
}

void CorvanelFacade::corvanelFacebookShareLink(const std::string& link, std::function<void(bool)> completion)
{
    cv::CVFacebookShare::shareInstance().corvanelFacebookShareFromLinkComplete(rootViewController(), link,
                                                                               std::move(completion));
}

void CorvanelFacade::LineShareWithContentMessage(const std::string& message)
{
    // There is no completion to pass on, so the ShareToLine command sends no answer event.
    cv::CVLineShare::LineShareWithContentMessage(message);
}

// The prompt's button first closes the SDK's windows and then calls dismissed. That order lets
// dismissed start a new sign-in straight away. The button index is ignored, and an empty dismissed
// is allowed.
void CorvanelFacade::showSignInFailure(const std::string& message, std::function<void()> dismissed)
{
    auto alert = cv::BQAlertView::initWithTitle(message);
    alert->setAlertblock([dismissed = std::move(dismissed)](int) {
        // A sign-in window that has not closed itself yet would turn the
        // next sign-in away.
        cv::BQRealManager::shareInstance().removeAllFunctionView();
        if (dismissed) {
            dismissed();
        }
    });
    alert->showInView(nullptr);
}
