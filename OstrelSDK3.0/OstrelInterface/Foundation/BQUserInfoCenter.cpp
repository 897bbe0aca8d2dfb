/*
 * Keeps the SDK's account and payment records in the user defaults, with the secret fields of
 * account records split off into the secure store. Readers merge those secrets back in, so callers
 * see whole records, and writers split them out again before storing. A change to one field of the
 * current record goes through updateCurrent, which stores the result as the current record and
 * again in the saved-account list. Payment confirmations and missed orders sit in two separate
 * arrays, where entries wait until they are deleted by order number or transaction id. Nothing is
 * cached: each getter reads the stores afresh.
 */
#include "Foundation/BQUserInfoCenter.h"

#include <algorithm>
#include <cstdlib>

#include "plat/AtomicFile.h"
#include "plat/DefaultsStore.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "plat/PaymentQueue.h"
#include "plat/PropertyList.h"
#include "plat/SecureStore.h"
#include "plat/TextCodec.h"

namespace cv {

namespace {

// kCurrentKey and kListKey each serve twice: as the defaults key of the record or list, and as the
// account name of a secure-store item holding secrets. Renaming either one loses touch with both.
const char* const kCurrentKey = "CurrentLoginInfo";
const char* const kListKey = "BrisqaUserListInfo";
const char* const kOldListKey = "BrisqaUserlist_value";
const char* const kFacebookKey = "BrisqaUserFcekbookId";
const char* const kQQKey = "BrisqaUserqqOpenId";
const char* const kVisitorImageKey = "VisitorInfoImage";
const char* const kRecoverBindKey = "recoverBind";
const char* const kReadNewsKey = "ostrel_readedNews";
const char* const kPaybackKey = "ostrel_paybackinfo";
const char* const kReissueKey = "ostrel_reissueinfo";

// A field named here never reaches the defaults through writeCurrent or writeList, and comes back
// on reading through mergeInto. The "token" of payment entries is a different value, the receipt,
// and does not take this path.
const char* const kSecretFields[] = {"randomPwd", "token", "sessionid"};
const char* const kSecretService = "com.ostrel.accounts";
// The current record's secrets are kept by pairing: the stored record names
// the pairing (kPairingField) whose secrets are its own, so the one record
// says which account is current and whose secrets those are. Records stored
// before pairings have none and keep their secrets under the record's key.
const char* const kCurrentSecretsAccount = "CurrentLoginInfo.pairings";
// Internal to storage: readCurrent takes this field out before handing a record on, and
// writeCurrent sets it anew on each write.
const char* const kPairingField = "secretsPairing";

plat::DefaultsStore& defaults()
{
    return plat::DefaultsStore::standard();
}

// Passing nullopt is how cleanCurrentUserInfo drops the current record.
void store(const char* key, const std::optional<Value>& value)
{
    defaults().set(key, value);
    defaults().synchronize();
}

// A value of another type counts as missing, so callers may use dictItems or mutableArray on the
// result without checking the type again.
std::optional<Value> stored(const char* key, Value::Type type)
{
    auto v = defaults().get(key);
    if (!v || v->type() != type) {
        return std::nullopt;
    }
    return v;
}

// ---------------------------------------------------------------- secrets

plat::SecureStore::Query secretItem(const char* account)
{
    return plat::SecureStore::Query{plat::SecureStore::ItemClass::GenericPassword, kSecretService, account};
}

// A missing item, a failed read and unreadable bytes all give an empty dictionary, so the result
// can be merged or searched without a check. The record is then simply returned without its secret
// fields.
Value loadSecrets(const char* account)
{
    std::string bytes;
    Value secrets;
    if (plat::SecureStore::standard().load(secretItem(account), &bytes) != plat::SecureStore::Status::Success) {
        return Value(Value::Dict());
    }
    if (!plat::readPropertyList(bytes, &secrets) || !secrets.isDict()) {
        plat::log("BQUserInfoCenter: the stored secrets of %s cannot be read", account);
        return Value(Value::Dict());
    }
    return secrets;
}

// One write replaces the item (or adds it, or removes it when there is
// nothing to keep), so a kill at any moment leaves the old secrets or the
// new ones, never none.
void saveSecrets(const char* account, const Value& secrets)
{
    using Status = plat::SecureStore::Status;
    plat::SecureStore& keychain = plat::SecureStore::standard();
    if (secrets.dictItems().empty()) {
        keychain.remove(secretItem(account));
        return;
    }
    std::string bytes;
    std::string error;
    // Starts as a failure so that a dictionary that cannot be serialised skips the store and still
    // reaches the log line below.
    Status status = Status::IOError;
    if (plat::writePropertyList(secrets, &bytes, &error)) {
        status = keychain.update(secretItem(account), bytes);
        // Adding is tried only when there is no item to update; any other failure of the update is
        // reported as it is.
        if (status == Status::ItemNotFound) {
            status = keychain.add(secretItem(account), bytes, plat::SecureStore::Accessibility::AfterFirstUnlock);
        }
    }
    if (status != Status::Success) {
        // Never written to the defaults instead: a lost session signs in again.
        plat::log("BQUserInfoCenter: the secrets of %s could not be kept %s", account, error.c_str());
    }
}

// Moves the secret fields out of a record into *secrets.
Value withoutSecrets(const Value& record, Value* secrets)
{
    // The fields are erased from this copy while the search runs over the untouched original, so
    // the pointer found stays valid.
    Value open = record;
    for (const char* field : kSecretFields) {
        if (const Value* v = record.find(field)) {
            secrets->set(field, *v);
            open.erase(field);
        }
    }
    return open;
}

// A secret replaces a field of the same name in the record. Null is accepted so that the result of
// a find can be passed straight in.
void mergeInto(Value* record, const Value* secrets)
{
    if (secrets == nullptr) {
        return;
    }
    for (const auto& item : secrets->dictItems()) {
        record->set(item.first, item.second);
    }
}

// Handles two layouts. A record that names a pairing takes only the secrets filed under that name;
// one without a pairing takes the whole item stored under the record's own key. The two are never
// mixed, so a named pairing that cannot be found yields a record without secrets rather than
// another account's.
std::optional<Value> readCurrent()
{
    auto record = stored(kCurrentKey, Value::Type::Dict);
    if (!record) {
        return record;
    }
    if (const Value* pairing = record->find(kPairingField)) {
        // The name is copied out before the field is erased below, because the erase ends the life
        // of what the pointer refers to.
        const Text name = textOf(pairing);
        const Value pairings = loadSecrets(kCurrentSecretsAccount);
        const Value* secrets = name ? pairings.find(*name) : nullptr;
        record->erase(kPairingField);
        if (secrets != nullptr && secrets->isDict()) {
            mergeInto(&*record, secrets);
        }
        return record;
    }
    Value secrets = loadSecrets(kCurrentKey);
    mergeInto(&*record, &secrets);
    return record;
}

// A pairing name the stored record does not use.
std::string nextPairing(const Text& previous)
{
    // No earlier name gives "1", "7" gives "8", and a text that does not start with a number
    // counts as 0 and gives "1". The number carries no meaning beyond differing from the one in
    // use.
    const unsigned long long number = previous ? std::strtoull(previous->c_str(), nullptr, 10) : 0;
    std::string next = std::to_string(number + 1);
    return next == previous ? next + "0" : next;
}

// Three writes, each leaving a whole pairing: the new secrets go in beside
// the old ones, the record then names the new pairing, and only then do the
// old secrets go. A kill at any moment leaves the old record with its own
// secrets or the new record with its own, never one account with the
// other's session.
void writeCurrent(const Value& record)
{
    // Traced with a stored pairing "3": the secure store first holds "3" and "4", the record then
    // names "4", and the last save leaves "4" alone. Changing the order of the saves breaks the
    // guarantee above, since the record would at some moment name secrets that are not there.
    Value secrets{Value::Dict()};
    Value open = withoutSecrets(record, &secrets);
    open.erase(kPairingField);
    const auto old = stored(kCurrentKey, Value::Type::Dict);
    const Text oldPairing = old ? textOf(old->find(kPairingField)) : std::nullopt;
    const std::string pairing = nextPairing(oldPairing);

    Value both{Value::Dict()};
    if (oldPairing) {
        // Only the pairing the stored record names is carried over; leftovers of an interrupted
        // earlier write are dropped here.
        const Value kept = loadSecrets(kCurrentSecretsAccount);
        if (const Value* oldSecrets = kept.find(*oldPairing)) {
            both.set(*oldPairing, *oldSecrets);
        }
    }
    // When there was no old pairing, the first save already holds just the new one, and the
    // clean-up write further down is skipped.
    const bool hadOld = !both.dictItems().empty();
    const bool hasSecrets = !secrets.dictItems().empty();
    if (hasSecrets) {
        both.set(pairing, secrets);
        saveSecrets(kCurrentSecretsAccount, both);
    }

    open.set(kPairingField, pairing);
    store(kCurrentKey, open);

    // Also taken when the new record has no secrets: the dictionary stays empty, and saveSecrets
    // then removes the whole item.
    if (hadOld || !hasSecrets) {
        Value only{Value::Dict()};
        if (hasSecrets) {
            only.set(pairing, secrets);
        }
        saveSecrets(kCurrentSecretsAccount, only); // none: removed
    }
    // Must come after the record is stored. Until that record names a pairing, readCurrent still
    // takes the secrets of an older record from this item.
    plat::SecureStore::standard().remove(secretItem(kCurrentKey)); // from before pairings
}

// Secrets are matched to entries by "showname", so an entry without a text under that key comes
// back with its open fields only.
std::optional<Value> readList()
{
    auto list = stored(kListKey, Value::Type::Array);
    if (list) {
        Value secrets = loadSecrets(kListKey);
        for (Value& entry : list->mutableArray()) {
            if (const std::string* name = entry.findString("showname")) {
                mergeInto(&entry, secrets.find(*name));
            }
        }
    }
    return list;
}

// Rebuilds the secrets of the whole list from the entries given and replaces the earlier ones.
// Pass a complete list obtained from readList: one read with stored() has no secrets in it, and
// writing it would wipe those of every account.
void writeList(const Value& list)
{
    Value secrets{Value::Dict()};
    Value open{Value::Array()};
    for (const Value& entry : list.arrayItems()) {
        Value entrySecrets{Value::Dict()};
        open.append(withoutSecrets(entry, &entrySecrets));
        const std::string* name = entry.findString("showname");
        if (name != nullptr && !entrySecrets.dictItems().empty()) {
            secrets.set(*name, entrySecrets);
        }
    }
    saveSecrets(kListKey, secrets);
    store(kListKey, open);
}

// ---------------------------------------------------------------- records

Text currentField(const char* key)
{
    // Goes through readCurrent, so secret fields such as "token" are found like the open ones. No
    // record and no such field both give nothing.
    auto record = readCurrent();
    return record ? textOf(record->find(key)) : std::nullopt;
}

// Sets one key of a copy of the current record, then stores the copy as the
// current record and in the saved-account list.
void updateCurrent(const char* key, const std::optional<Value>& value)
{
    // Without a current record nothing is stored; these setters do not create one. The list copy
    // is skipped when the record has no "showname", as addToUserListInfo requires one.
    auto record = readCurrent();
    if (!record) {
        return;
    }
    if (value) {
        record->set(key, *value);
    } else {
        record->erase(key);
    }
    BQUserInfoCenter::setCurrentUserInfo(*record);
    BQUserInfoCenter::addToUserListInfo(*record);
}

std::optional<Value> optionalText(const Text& text)
{
    return text ? std::optional<Value>(Value(*text)) : std::nullopt;
}

// The first entry of the wanted type decides: if it has no user name the answer is nothing, even
// if a later entry of that type has one.
Text bindUsername(const char* type)
{
    auto binds = BQUserInfoCenter::getCurrentUserBindInfo();
    if (!binds) {
        return std::nullopt;
    }
    for (const Value& entry : binds->arrayItems()) {
        // A type given as the number 4 matches the text "4".
        if (textOf(entry.find("type")) == type) {
            return textOf(entry.find("username"));
        }
    }
    return std::nullopt;
}

// The pointer refers into the list and ends with the next change to it. A missing text is turned
// away first, because it would otherwise equal the missing field of an entry that lacks the key.
const Value* findByText(const Value& list, const char* key, const Text& text)
{
    if (!text) {
        return nullptr;
    }
    for (const Value& entry : list.arrayItems()) {
        if (textOf(entry.find(key)) == text) {
            return &entry;
        }
    }
    return nullptr;
}

// Takes out a single entry per call, so of two entries with the same order number the second stays
// until it is answered too.
void removeFirst(const char* listKey, const char* field, const Text& text)
{
    auto list = stored(listKey, Value::Type::Array);
    if (!list) {
        return;
    }
    auto& items = list->mutableArray();
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (text && textOf(it->find(field)) == text) {
            // Erasing invalidates the iterator, so the loop has to end here.
            items.erase(it);
            break;
        }
    }
    store(listKey, *list);
}

// Removes the first entry of that name from the list, with every entry equal
// to it in all fields.
void removeUser(Value* list, const Text& showname)
{
    if (const Value* found = findByText(*list, "showname", showname)) {
        // A copy is needed: the loop below moves entries out of the very array the found pointer
        // refers into.
        const Value victim = *found;
        auto& items = list->mutableArray();
        Value::Array kept;
        for (Value& item : items) {
            if (!(item == victim)) {
                kept.push_back(std::move(item));
            }
        }
        items = std::move(kept);
    }
}

// A missing value leaves out its own key only: a failed payment has no
// transaction id, and its resend still needs the price and product after it.
Value buildEntry(std::initializer_list<std::pair<const char*, Text>> pairs)
{
    Value entry{Value::Dict()};
    for (const auto& pair : pairs) {
        if (pair.second) {
            entry.set(pair.first, *pair.second);
        }
    }
    return entry;
}

// Removes the entries that are not records or whose key field is missing or
// empty; no reply could ever remove them. Answers how many went.
size_t removeUnanswerable(const char* listKey, const char* field)
{
    auto list = stored(listKey, Value::Type::Array);
    if (!list) {
        return 0;
    }
    auto& items = list->mutableArray();
    const size_t before = items.size();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [field](const Value& item) {
                                   const Text key = item.isDict() ? textOf(item.find(field)) : std::nullopt;
                                   return !key || key->empty();
                               }),
                items.end());
    const size_t removed = before - items.size();
    // The list is written back only when something went, so a clean list costs no write.
    if (removed > 0) {
        store(listKey, *list);
    }
    return removed;
}

} // namespace

std::optional<Value> BQUserInfoCenter::getCurrentUserInfo()
{
    return readCurrent();
}

// Merges instead of replacing: stored {userid 1, showid 9} with a record {userid 2} becomes
// {userid 2, showid 9}. A caller that wants nothing carried over from the previous record calls
// cleanCurrentUserInfo first.
void BQUserInfoCenter::setCurrentUserInfo(const Value& record)
{
    auto current = readCurrent();
    Value merged = current && !current->dictItems().empty() ? *current : Value(Value::Dict());
    for (const auto& item : record.dictItems()) {
        merged.set(item.first, item.second);
    }
    // Dropped after the merge, so neither the new record nor one stored earlier can leave these
    // two keys behind.
    merged.erase("code");
    merged.erase("message");
    writeCurrent(merged);
}

void BQUserInfoCenter::cleanCurrentUserInfo()
{
    // The record first: secrets without a record are never read.
    store(kCurrentKey, std::nullopt);
    // Both places are cleared, since the secrets may still be where records from before pairings
    // kept them.
    plat::SecureStore::standard().remove(secretItem(kCurrentSecretsAccount));
    plat::SecureStore::standard().remove(secretItem(kCurrentKey));
}

Text BQUserInfoCenter::getUserCurrentType()
{
    return currentField("currentType");
}
// Reads the same field as getUserCurrentType, so the two give the same answer.
Text BQUserInfoCenter::getUserType()
{
    return currentField("currentType");
}
Text BQUserInfoCenter::getCurrentUserSessionID()
{
    return currentField("sessionid");
}
Text BQUserInfoCenter::getCurrentUserToken()
{
    return currentField("token");
}
Text BQUserInfoCenter::getCurrentUserID()
{
    return currentField("userid");
}
Text BQUserInfoCenter::getCurrentUserShowID()
{
    return currentField("showid");
}
Text BQUserInfoCenter::getCurrentUserShowName()
{
    return currentField("showname");
}
Text BQUserInfoCenter::getCurrentUserRandomPwd()
{
    return currentField("randomPwd");
}

// The server is kept inside the account record, not on its own, so it is also saved with the
// account in the list.
void BQUserInfoCenter::setCurrentUserServerInfo(const std::optional<Value>& server)
{
    updateCurrent("BrisqaServerInfo", server);
}

std::optional<Value> BQUserInfoCenter::getCurrentUserServerInfo()
{
    auto record = readCurrent();
    const Value* server = record ? record->find("BrisqaServerInfo") : nullptr;
    return server ? std::optional<Value>(*server) : std::nullopt;
}

// The code inside the server record chosen for the current account; savePaybackInfo... stamps it
// on each confirmation it builds.
Text BQUserInfoCenter::getCurrentServerCode()
{
    auto server = getCurrentUserServerInfo();
    return server ? textOf(server->find("servercode")) : std::nullopt;
}

Text BQUserInfoCenter::getCurrentServerName()
{
    auto server = getCurrentUserServerInfo();
    return server ? textOf(server->find("servername")) : std::nullopt;
}

void BQUserInfoCenter::setCurrentUserRoleName(const Text& name)
{
    updateCurrent("kBrisqaRoleName", optionalText(name));
}
void BQUserInfoCenter::setCurrentUserRoleID(const Text& roleId)
{
    updateCurrent("kBrisqaRoleID", optionalText(roleId));
}
void BQUserInfoCenter::setCurrentUserRoleLevel(const Text& level)
{
    updateCurrent("kBrisqaRoleLevel", optionalText(level));
}
Text BQUserInfoCenter::getCurrentUserRoleName()
{
    return currentField("kBrisqaRoleName");
}
Text BQUserInfoCenter::getCurrentUserRoleID()
{
    return currentField("kBrisqaRoleID");
}
Text BQUserInfoCenter::getCurrentUserRoleLevel()
{
    return currentField("kBrisqaRoleLevel");
}

// Missing, non-array and empty input is ignored and leaves the earlier binds in place, so this
// call cannot be used to clear them.
void BQUserInfoCenter::setCurrentUserBindInfo(const std::optional<Value>& binds)
{
    if (binds && binds->isArray() && !binds->arrayItems().empty()) {
        updateCurrent("data", binds);
    }
}

std::optional<Value> BQUserInfoCenter::getCurrentUserBindInfo()
{
    auto record = readCurrent();
    const Value* binds = record ? record->find("data") : nullptr;
    return binds ? std::optional<Value>(*binds) : std::nullopt;
}

// The phone number is the user name of the bind entry of type 4; the e-mail address below is that
// of type 3.
Text BQUserInfoCenter::getCurrentUserPhone()
{
    return bindUsername("4");
}
Text BQUserInfoCenter::getCurrentUserEmail()
{
    return bindUsername("3");
}

std::optional<Value> BQUserInfoCenter::getUserListInfo()
{
    return readList();
}

// The last entry is the account saved most recently, because addToUserListInfo moves an account to
// the end each time it is saved.
std::optional<Value> BQUserInfoCenter::getLastUserLoginInfo()
{
    auto list = readList();
    if (!list || list->arrayItems().empty()) {
        return std::nullopt;
    }
    return list->arrayItems().back();
}

// Keeps the list in order of use: saving A again in [A, B, C] gives [B, C, A]. Fields of the old
// entry that the record lacks are kept, and the record's values win where both have one. A record
// without a "showname" is ignored, as the list and its secrets are keyed by that name.
void BQUserInfoCenter::addToUserListInfo(const Value& record)
{
    const std::string* name = record.findString("showname");
    if (name == nullptr || name->empty()) {
        return;
    }
    auto list = readList();
    if (!list || list->arrayItems().empty()) {
        writeList(Value::array({record}));
        return;
    }
    Value entry = record;
    if (const Value* found = findByText(*list, "showname", *name)) {
        Value merged = *found;
        for (const auto& item : record.dictItems()) {
            merged.set(item.first, item.second);
        }
        if (!merged.dictItems().empty()) {
            entry = merged;
        }
        // The merged entry has been copied by now; this call ends the life of the found pointer.
        removeUser(&*list, *name);
    }
    // The account moves to the end in one write: no moment holds the list
    // without it.
    list->append(entry);
    writeList(*list);
}

// Writing the list back rebuilds its secrets from the remaining entries, so the removed entry's
// secrets go with it. The current record is left alone, even if it is the same account.
void BQUserInfoCenter::deleteUser(const Text& showname)
{
    auto list = readList();
    if (!list || list->arrayItems().empty()) {
        return;
    }
    removeUser(&*list, showname);
    writeList(*list);
}

// Hands out the value under the separate older key as stored, with no type check and no secrets
// merged in. The accounts saved by addToUserListInfo come from getUserListInfo.
std::optional<Value> BQUserInfoCenter::getUserListArray()
{
    return defaults().get(kOldListKey);
}

void BQUserInfoCenter::setFacebookId(const std::optional<Value>& facebookId)
{
    store(kFacebookKey, facebookId);
}
std::optional<Value> BQUserInfoCenter::getFacebookId()
{
    return defaults().get(kFacebookKey);
}
void BQUserInfoCenter::setqqOpenID(const std::optional<Value>& openId)
{
    store(kQQKey, openId);
}
std::optional<Value> BQUserInfoCenter::getqqOpenID()
{
    return defaults().get(kQQKey);
}

void BQUserInfoCenter::visitorAccountInfoSaveSuccess(bool saved)
{
    store(kVisitorImageKey, Value(saved));
}

// Answers false when nothing was ever stored.
bool BQUserInfoCenter::visitorAccoountInfoAlreadySaved()
{
    auto v = defaults().get(kVisitorImageKey);
    return v && v->boolValue();
}

void BQUserInfoCenter::setRecoverBindData(const std::optional<Value>& data)
{
    store(kRecoverBindKey, data);
}
std::optional<Value> BQUserInfoCenter::getRecoverBindData()
{
    return defaults().get(kRecoverBindKey);
}

// Each id is kept once, in the order first read. A stored value that is not an array counts as
// missing and is replaced by a new array.
void BQUserInfoCenter::setReadedNews(int64_t messageId)
{
    auto read = stored(kReadNewsKey, Value::Type::Array);
    const Value id(static_cast<long long>(messageId));
    if (!read) {
        defaults().set(kReadNewsKey, Value::array({id}));
    } else {
        const auto& items = read->arrayItems();
        if (std::find(items.begin(), items.end(), id) == items.end()) {
            read->append(id);
            defaults().set(kReadNewsKey, *read);
        }
    }
    defaults().synchronize();
}

std::optional<Value> BQUserInfoCenter::getReadedNewsArray()
{
    return defaults().get(kReadNewsKey);
}

// The receipt and the server code are read at the moment of saving, not when the entry is resent,
// so the entry keeps the server the account had then. Without a server the "servercode" key is
// left out, while a receipt that cannot be read leaves "token" present but empty.
void BQUserInfoCenter::savePaybackInfoOrderNumberAppleOrderAndPriceLocaleAndPayPriceProductIDCurrencyProductPrice(
    int64_t status, const Text& orderNumber, const Text& appleOrder, const Text& priceLocale, const Text& payPrice,
    const Text& productID, const Text& currency, const Text& productPrice)
{
    addToPaybackArray(buildEntry({
        {"token", receiptToken()},
        {"status", std::to_string(status)},
        {"servercode", getCurrentServerCode()},
        {"orderNum", orderNumber},
        {"appleorder", appleOrder},
        {"priceLocale", priceLocale},
        {"payPrice", payPrice},
        {"productID", productID},
        {"currency", currency},
        {"productPrice", productPrice},
    }));
}

void BQUserInfoCenter::addToPaybackArray(const Value& entry)
{
    auto list = stored(kPaybackKey, Value::Type::Array);
    Value updated = list ? *list : Value(Value::Array());
    updated.append(entry); // no duplicate check: each confirmation counts
    store(kPaybackKey, updated);
}

// Removes one entry per call, to match addToPaybackArray, which keeps repeated confirmations of
// the same order.
void BQUserInfoCenter::deletePaybackInfo(const Text& orderNumber)
{
    removeFirst(kPaybackKey, "orderNum", orderNumber);
}

std::optional<Value> BQUserInfoCenter::getPaybackArray()
{
    return defaults().get(kPaybackKey);
}

size_t BQUserInfoCenter::removePaybackInfoWithoutOrderNumber()
{
    return removeUnanswerable(kPaybackKey, "orderNum");
}

void BQUserInfoCenter::saveReissueInfoWithProductIdPaymentStatusAppleOrder(const Text& productId, int64_t status,
                                                                           const Text& appleOrder)
{
    addToReissueArray(buildEntry({
        {"status", std::to_string(status)},
        {"appleorder", appleOrder},
        {"productid", productId},
        {"token", receiptToken()},
    }));
}

void BQUserInfoCenter::addToReissueArray(const Value& entry)
{
    // A transaction whose confirmation is pending is confirmed by it: the
    // same transaction handed over again (a run killed before it was
    // finished) must not be reported a second time as a missed order.
    const Text order = entry.isDict() ? textOf(entry.find("appleorder")) : std::nullopt;
    // An entry without a transaction id cannot be matched to a pending confirmation, so it skips
    // this check and goes on to the list.
    if (order && !order->empty()) {
        if (auto pending = stored(kPaybackKey, Value::Type::Array);
            pending && findByText(*pending, "appleorder", order)) {
            return;
        }
    }
    auto list = stored(kReissueKey, Value::Type::Array);
    if (!list || list->arrayItems().empty()) {
        store(kReissueKey, Value::array({entry}));
        return;
    }
    // One entry per App Store transaction.
    const Value* id = entry.find("appleorder");
    // Entries lacking an id never count as duplicates of each other, so each of them is appended.
    for (const Value& item : list->arrayItems()) {
        const Value* other = item.find("appleorder");
        if (id != nullptr && other != nullptr && *other == *id) {
            return;
        }
    }
    list->append(entry);
    store(kReissueKey, *list);
}

void BQUserInfoCenter::deleteReissueinfo(const Text& appleOrder)
{
    removeFirst(kReissueKey, "appleorder", appleOrder);
}

std::optional<Value> BQUserInfoCenter::getReissueArray()
{
    return defaults().get(kReissueKey);
}

size_t BQUserInfoCenter::removeReissueInfoWithoutAppleOrder()
{
    return removeUnanswerable(kReissueKey, "appleorder");
}

// The App Store receipt file in base64, or an empty string when it cannot be read. A missing file
// is an ordinary case and passes silently; any other failure is logged with its reason. Callers
// cannot tell the two apart from the result.
std::string BQUserInfoCenter::receiptToken()
{
    std::string receipt;
    std::string why;
    plat::ReadFailure failure = plat::ReadFailure::None;
    if (!plat::readWholeFile(plat::DeviceDirectories::getAppStoreReceiptPath(), &receipt, &why, plat::kMaxReceiptBytes,
                             &failure)) {
        if (failure != plat::ReadFailure::Missing) {
            plat::log("BQUserInfoCenter: the receipt is not sent: %s", why.c_str());
        }
        return std::string();
    }
    return plat::base64Encode(receipt);
}

} // namespace cv
