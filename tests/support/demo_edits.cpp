// The edits the demo keeps while it runs: organisation profiles, members approved or removed, bank
// cards added or unbound and case-index registrations. Each starts from the data set's own answer, so
// a fresh demo shows what demo/ holds, and each change shows in every later answer that lists it.
#include "demo_platform.h"

#include "platform_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Missing values and values of any other type both read as the empty string, so callers test one
// condition for absent, null and mistyped fields. A numeric id therefore reads as empty and does
// not match its own digits as text.
QString textOf(const json::value *v) {
    return v && v->is_string() ? jsonutil::toQString(v->get_string()) : QString();
}

QString textOf(const json::object &o, const char *key) { return textOf(o.if_contains(key)); }

// Accepts a number or a numeric string, because the same field may arrive in either form: 3 and
// "3" both give 3. Null, booleans, floating-point values and text that is not a whole number give
// 0, which callers treat as not given.
std::int64_t intOf(const json::value *v) {
    if (!v)
        return 0;
    if (const auto *n = v->if_int64())
        return *n;
    if (const auto *n = v->if_uint64())
        return std::int64_t(*n);
    if (const auto *s = v->if_string())
        return jsonutil::toQString(*s).toLongLong();
    return 0;
}

// A body that does not parse, or that is not an object, becomes an empty object, so a handler sees
// missing fields and answers through its own checks instead of letting an exception escape.
json::object bodyObject(const RecordedRequest &request) {
    try {
        json::value v = request.json();
        // The parsed value is local, so its object can be moved out rather than copied.
        if (auto *o = v.if_object())
            return std::move(*o);
    } catch (...) {
    }
    return {};
}

// A refusal carries null data, the code 500 and the message.
PlatformReply refused(const QString &msg) { return PlatformReply::envelope(nullptr, 500, msg); }

// The data of the data set's entry for a method and path with the given "match" (none: the entry
// that answers everything else).
const json::value *entryData(const json::array &routes, const char *method, const char *path,
                             const json::object &match = {}) {
    // The first entry that fits wins. The result points into the given routes, so callers copy
    // what they keep; it is null when no entry fits or the fitting entry has no data.
    for (const json::value &e : routes) {
        const json::object *o = e.if_object();
        if (!o || textOf(*o, "method") != QLatin1String(method) || textOf(*o, "path") != QLatin1String(path))
            continue;
        // An absent or non-object match counts as an empty one, which is how the default argument
        // finds the catch-all entry.
        const json::value *m = o->if_contains("match");
        const json::object none;
        const json::object &has = m && m->is_object() ? m->get_object() : none;
        // The whole objects must be equal: an entry whose match holds an additional key does not
        // fit, while the order of the keys makes no difference.
        if (has == match)
            return o->if_contains("data");
    }
    return nullptr;
}

} // namespace

// Call this after every change to a member list, and only once the address book, profiles and
// organisations are loaded. The count is derived afresh from the lists each time rather than
// adjusted by one, so it cannot drift from them. Every address-book element must be an object.
void DemoPlatform::syncHeadcounts() {
    // An organisation's headcount ("成员人数") is the number of members the address book lists for it,
    // wherever the organisation's record is served.
    for (json::value &c : _addressBook) {
        json::object &entry = c.as_object();
        const json::value *members = entry.if_contains("empList");
        // An organisation without a member array counts as having 0 members.
        const std::int64_t count = members && members->is_array() ? std::int64_t(members->get_array().size()) : 0;
        const QString id = textOf(entry, "companyId");
        // The same organisation is stored in up to three separate copies: inside its address-book
        // entry, as a profile and in the user's organisations. Each is served by a different
        // handler, so each needs the number.
        if (json::value *company = entry.if_contains("company"); company && company->is_object())
            company->as_object()["totalPeople"] = count;
        if (auto it = _profiles.find(id); it != _profiles.end())
            (*it)["totalPeople"] = count;
        for (json::value &o : _organisations)
            if (o.is_object() && textOf(o.get_object(), "id") == id)
                o.as_object()["totalPeople"] = count;
    }
}

// Fills the stored state first, then registers handlers that read and change it. The handlers hold
// copies of what they need from the routes, but they capture this object by pointer, so it must
// outlive their use by the server.
void DemoPlatform::keepEdits(const json::array &routes, const QString &dataDir) {
    const QDir dir(dataDir);
    // A file that cannot be opened or parsed yields null, which the array checks below turn into
    // an empty list, so the demo still starts without it.
    const auto readFile = [&dir](const char *name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            return json::value();
        try {
            return jsonutil::parse(f.readAll());
        } catch (...) {
            return json::value();
        }
    };

    // ---- Organisations: the profile, the list of the user's organisations and the address book.
    const json::value organisations = readFile("organisations.json");
    _organisations = organisations.is_array() ? organisations.get_array() : json::array();
    const json::value book = readFile("address_book.json");
    _addressBook = book.is_array() ? book.get_array() : json::array();
    _profiles.clear();
    _applicants.clear();
    for (const json::value &c : _addressBook) {
        const QString id = textOf(c.as_object(), "companyId");
        // The key is compared literally, question mark included, so it has to be spelled exactly
        // as in the data set's match.
        json::object match{{"?companyId", jsonutil::fromQString(id)}};
        if (const json::value *p = entryData(routes, "POST", "/user-service/todoCompany/searchCreateCompanyInfoById", match);
            p && p->is_object())
            _profiles.insert(id, p->get_object());
        // Only organisations with an array of applicants get an entry; the handlers below read a
        // missing entry as an empty list.
        if (const json::value *a = entryData(routes, "POST", "/user-service/employeeAppI/getTodoEmpByComId", match);
            a && a->is_array())
            _applicants.insert(id, a->get_array());
    }

    // Must come after the three stores are filled, since it replaces the headcounts they were
    // loaded with by the real member counts.
    syncHeadcounts();

    // ---- The qualification: the data set's for the demo user; the unverified account has none until
    // it submits one, which then waits for review.
    const json::value *certification = entryData(routes, "GET", "/user-service/certification/getByEmployee");
    // Copied because the handler runs long after the pointer into the routes may have gone; null
    // stands for no certification.
    const json::value verified = certification ? *certification : json::value(nullptr);
    _server->setHandler("GET", QStringLiteral("/user-service/certification/getByEmployee"),
                        [this, verified](const RecordedRequest &) {
                            // The account is looked at on each request, so signing in as the other
                            // one changes the answer without registering the handler again.
                            return PlatformReply::envelope(_unverifiedSignedIn ? _unverifiedCertification : verified);
                        });
    const json::value *added = entryData(routes, "POST", "/user-service/certification/addCertification");
    const json::value addedAnswer = added ? *added : json::value(nullptr);
    _server->setHandler("POST", QStringLiteral("/user-service/certification/addCertification"),
                        [this, addedAnswer](const RecordedRequest &r) {
                            // Only the unverified account's submission is stored. For the verified
                            // one the data set's answer is returned and nothing changes.
                            if (_unverifiedSignedIn) {
                                json::object submitted = bodyObject(r);
                                // Set after the body is read, so it replaces any status the client
                                // sent.
                                submitted["status"] = "1";
                                _unverifiedCertification = std::move(submitted);
                            }
                            return PlatformReply::envelope(addedAnswer);
                        });

    const QString user = QStringLiteral("/user-service/");
    _server->setHandler("GET", user + "companyI/getLoginUserFirmAndMediationOrg",
                        [this](const RecordedRequest &) { return PlatformReply::envelope(_organisations); });
    _server->setHandler("POST", user + "todoCompany/searchCreateCompanyInfoById", [this](const RecordedRequest &r) {
        // The organisation comes from the query string here, whereas the profile edit below takes
        // it from the body's "id".
        const auto it = _profiles.constFind(r.queryItem(QStringLiteral("companyId")));
        if (it == _profiles.cend())
            return refused(QStringLiteral("机构不存在"));
        return PlatformReply::envelope(*it);
    });
    // Edits the profile and every other copy of the organisation, so the next answer of the
    // profile, the organisation list or the address book shows the same values.
    _server->setHandler("POST", user + "companyI/companyEditApp", [this](const RecordedRequest &r) {
        const json::object body = bodyObject(r);
        const QString id = textOf(body, "id");
        auto it = _profiles.find(id);
        if (it == _profiles.end())
            return refused(QStringLiteral("机构不存在"));
        // Only these four fields can be changed; anything else in the body is ignored. A field
        // left out keeps its value, while one sent as null or empty overwrites it.
        const auto apply = [&body](json::object &record) {
            for (const char *key : {"nickName", "serviceAreas", "serviceAreasName", "companyDescription"})
                if (const json::value *v = body.if_contains(key))
                    record[key] = *v;
        };
        apply(*it);
        for (json::value &o : _organisations)
            if (o.is_object() && textOf(o.get_object(), "id") == id)
                apply(o.as_object());
        // The nested company record is matched by its own id, not by the entry's "companyId".
        for (json::value &c : _addressBook)
            if (json::value *company = c.as_object().if_contains("company");
                company && company->is_object() && textOf(company->get_object(), "id") == id)
                apply(company->as_object());
        return PlatformReply::envelope(*it);
    });
    _server->setHandler("POST", user + "companyI/updateIsHideMobile", [this](const RecordedRequest &r) {
        const QString id = r.queryItem(QStringLiteral("companyId"));
        // The flag stays the string from the query, the same form that new members get for this
        // field below.
        const json::value flag = jsonutil::fromQString(r.queryItem(QStringLiteral("isHideMobile")));
        if (auto it = _profiles.find(id); it != _profiles.end())
            (*it)["isHideMobile"] = flag;
        for (json::value &c : _addressBook)
            if (json::value *company = c.as_object().if_contains("company");
                company && company->is_object() && textOf(company->get_object(), "id") == id)
                company->as_object()["isHideMobile"] = flag;
        return PlatformReply::envelope(nullptr);
    });

    // The address book: a search lists the members whose name holds the text, by organisation.
    _server->setHandler("POST", user + "employeeAppI/getAppEmployeeCompanyList", [this](const RecordedRequest &r) {
        // Surrounding blanks are dropped first, so a search of spaces alone returns the whole
        // address book. The name match is case-sensitive and may fall anywhere in the name.
        const QString search = textOf(bodyObject(r), "searchName").trimmed();
        if (search.isEmpty())
            return PlatformReply::envelope(_addressBook);
        json::array out;
        for (const json::value &c : _addressBook) {
            // Works on a copy, because the member list is cut down for the answer and the stored
            // book must stay whole. Other fields are untouched, so an organisation of 5 members
            // with 1 hit lists 1 member but still reports a headcount of 5.
            json::object company = c.get_object();
            json::array found;
            if (const json::value *list = company.if_contains("empList"); list && list->is_array())
                for (const json::value &m : list->get_array())
                    if (m.is_object() && textOf(m.get_object(), "employeeName").contains(search))
                        found.push_back(m);
            // Organisations without a matching member are left out of the answer altogether.
            if (found.empty())
                continue;
            company["empList"] = std::move(found);
            out.push_back(std::move(company));
        }
        return PlatformReply::envelope(out);
    });
    _server->setHandler("POST", user + "employeeAppI/countNewEmployee", [this](const RecordedRequest &r) {
        // Counts the applications still waiting; an unknown organisation has an empty list and
        // gives 0.
        return PlatformReply::envelope(std::int64_t(_applicants.value(r.queryItem(QStringLiteral("companyId"))).size()));
    });
    _server->setHandler("POST", user + "employeeAppI/getTodoEmpByComId", [this](const RecordedRequest &r) {
        return PlatformReply::envelope(_applicants.value(r.queryItem(QStringLiteral("companyId"))));
    });
    // An application approved ("1") makes the applicant a member; one refused only leaves the list.
    _server->setHandler("POST", user + "todoEmployeeAppI/todoApproveEmployee", [this](const RecordedRequest &r) {
        const QString id = r.queryItem(QStringLiteral("id"));
        const bool approved = r.queryItem(QStringLiteral("approveStatus")) == QLatin1String("1");
        // The request is matched by application id alone, so every organisation's list is
        // searched; the key of the list that holds it tells which organisation the applicant
        // joins.
        for (auto it = _applicants.begin(); it != _applicants.end(); ++it) {
            json::array &list = it.value();
            for (auto a = list.begin(); a != list.end(); ++a) {
                if (!a->is_object() || textOf(a->get_object(), "id") != id)
                    continue;
                // Copied before the erase, which destroys the element. The erase also invalidates
                // the loop's iterator, which is why the handler returns after this match instead
                // of going on.
                const json::object applicant = a->get_object();
                list.erase(a);
                for (json::value &c : _addressBook) {
                    json::object &company = c.as_object();
                    if (textOf(company, "companyId") != it.key())
                        continue;
                    // Taken after the erase, so the application just handled no longer counts.
                    // With 3 waiting, either decision leaves 2.
                    company["totalNewEmployee"] = std::int64_t(list.size());
                    // A refusal needs the new count only; adding the member is skipped.
                    if (!approved)
                        break;
                    // Fields the application lacks become null. The "ecId" is built from the
                    // application id, so application "7" becomes "demo-ec-7", and that is the
                    // value by which leaveAndDelete later finds the member.
                    json::object member{{"id", applicant.contains("employeeId") ? applicant.at("employeeId") : json::value()},
                                        {"employeeName", applicant.contains("employeeName") ? applicant.at("employeeName") : json::value()},
                                        {"role", "1"},
                                        {"mobile", applicant.contains("mobile") ? applicant.at("mobile") : json::value()},
                                        {"status", "1"},
                                        {"headImgUrl", nullptr},
                                        {"ecId", jsonutil::fromQString(QStringLiteral("demo-ec-") + id)},
                                        {"isHideMobile", "0"},
                                        {"orderReceivingStatus", "1"},
                                        {"isQualificationCertification", "0"},
                                        {"isRealNameAuthentication", "1"}};
                    // Indexing creates a null "empList" when there is none, and the check below
                    // turns that into an array before the member is appended.
                    json::value &members = company["empList"];
                    if (!members.is_array())
                        members = json::array();
                    members.as_array().push_back(std::move(member));
                    break;
                }
                // The member list may have grown, so the headcounts in all copies are derived
                // again before the reply.
                syncHeadcounts();
                return PlatformReply::envelope(nullptr);
            }
        }
        return refused(QStringLiteral("申请不存在或已处理"));
    });
    // A member removed, or the user leaving: the membership goes from its organisation.
    _server->setHandler("POST", user + "employeeAppI/leaveAndDelete", [this](const RecordedRequest &r) {
        const QString ecId = r.queryItem(QStringLiteral("ecId"));
        for (json::value &c : _addressBook) {
            json::value *members = c.as_object().if_contains("empList");
            if (!members || !members->is_array())
                continue;
            // A reference into the stored book, so the erase below takes effect in later answers.
            json::array &list = members->as_array();
            for (auto m = list.begin(); m != list.end(); ++m)
                if (m->is_object() && textOf(m->get_object(), "ecId") == ecId) {
                    // The erase invalidates the iterator, so the handler recounts and returns at
                    // once.
                    list.erase(m);
                    syncHeadcounts();
                    return PlatformReply::envelope(nullptr);
                }
        }
        return refused(QStringLiteral("成员不存在"));
    });

    // ---- Bank cards.
    const json::value *cards = entryData(routes, "GET", "/user-service/bankCard/getBankCard");
    _bankCards = cards && cards->is_array() ? cards->get_array() : json::array();
    // Restarts together with the list, so a freshly loaded demo hands out the same ids again.
    _nextCard = 1;
    _server->setHandler("GET", user + "bankCard/getBankCard",
                        [this](const RecordedRequest &) { return PlatformReply::envelope(_bankCards); });
    _server->setHandler("POST", user + "bankCard/addBankCard", [this](const RecordedRequest &r) {
        const json::object body = bodyObject(r);
        // Checked before an id is drawn, so a refused request uses up no number. A card number
        // sent as a JSON number also reads as empty and is refused.
        if (textOf(body, "bankCardNo").isEmpty())
            return refused(QStringLiteral("银行卡号不能为空"));
        // The counter only goes up: after "demo-card-new-1" is unbound, the next card is
        // "demo-card-new-2", so an old id cannot come to mean another card.
        const QString id = QStringLiteral("demo-card-new-%1").arg(_nextCard++);
        json::object card{{"id", jsonutil::fromQString(id)}, {"employeeId", "demo-user-1"}};
        // Only the listed fields are taken from the body, so a client cannot set the id, the owner
        // or the default mark.
        for (const char *key : {"type", "bankAccountName", "bankId", "bankName", "openBank", "bankCardNo", "province",
                                "provinceId", "city", "cityId", "companyId", "companyName"})
            if (const json::value *v = body.if_contains(key))
                card[key] = *v;
        card["isDefault"] = false;
        _bankCards.push_back(std::move(card));
        return PlatformReply::envelope(jsonutil::fromQString(id));
    });
    _server->setHandler("GET", user + "bankCard/cancelBankCard/*", [this](const RecordedRequest &r) {
        // The card id is the last path segment, the part the wildcard stands for:
        // ".../cancelBankCard/demo-card-new-1" gives "demo-card-new-1".
        const QString id = r.path.section(QLatin1Char('/'), -1);
        for (auto c = _bankCards.begin(); c != _bankCards.end(); ++c)
            if (c->is_object() && textOf(c->get_object(), "id") == id) {
                _bankCards.erase(c);
                return PlatformReply::envelope(nullptr);
            }
        return refused(QStringLiteral("银行卡不存在"));
    });

    // ---- Case-index registrations by month, and the month still to register.
    _caseIndex.clear();
    // Gathers the stored lists from the data set's findPage entries. These are read directly
    // rather than through entryData because the year and month are not known beforehand.
    for (const json::value &e : routes) {
        const json::object *o = e.if_object();
        if (!o || textOf(*o, "path") != QLatin1String("/order-service/caseIndexReport/findPage"))
            continue;
        const json::value *m = o->if_contains("match");
        const json::value *d = o->if_contains("data");
        if (!m || !m->is_object() || !d || !d->is_object())
            continue;
        const json::object &match = m->get_object();
        // Only first pages are loaded; the findPage handler below serves each month's list as a
        // single page.
        if (intOf(match.if_contains("pageNumber")) != 1)
            continue;
        // Year and month are packed into one number, so March 2024 becomes 2024 * 100 + 3 =
        // 202403. The match spells the nested fields as flat dotted keys, unlike the request body,
        // where they sit inside "searchExample".
        const int key = int(intOf(match.if_contains("searchExample.reportYear")) * 100 +
                            intOf(match.if_contains("searchExample.reportMonth")));
        if (const json::value *content = d->get_object().if_contains("content"); content && content->is_array())
            _caseIndex.insert(key, content->get_array());
    }
    const json::value *pending = entryData(routes, "GET", "/order-service/caseIndexReport/caseIndexReportPush");
    // Null means that no month is waiting to be registered.
    _pendingMonth = pending ? *pending : json::value();
    const QString order = QStringLiteral("/order-service/caseIndexReport/");
    _server->setHandler("GET", order + "caseIndexReportPush",
                        [this](const RecordedRequest &) { return PlatformReply::envelope(_pendingMonth); });
    _server->setHandler("POST", order + "findPage", [this](const RecordedRequest &r) {
        const json::object body = bodyObject(r);
        const json::value *search = body.if_contains("searchExample");
        const json::object none;
        const json::object &s = search && search->is_object() ? search->get_object() : none;
        // Must be packed the same way as when the lists were loaded, or no month would be found.
        const int key = int(intOf(s.if_contains("reportYear")) * 100 + intOf(s.if_contains("reportMonth")));
        // A missing page number reads as 0 and counts as the first page. Later pages are empty, so
        // a client that keeps paging does not receive the same records twice.
        const bool first = intOf(body.if_contains("pageNumber")) <= 1;
        return PlatformReply::envelope(json::object{{"content", first ? _caseIndex.value(key) : json::array()}});
    });
    _server->setHandler("POST", order + "save", [this](const RecordedRequest &r) {
        json::object body = bodyObject(r);
        const std::int64_t year = intOf(body.if_contains("reportYear"));
        const std::int64_t month = intOf(body.if_contains("reportMonth"));
        // The month range also keeps the packed key unambiguous, since a month of 100 or more
        // would spill into the year. The city id must be a non-empty string.
        if (year <= 0 || month < 1 || month > 12 || textOf(body, "cityId").isEmpty())
            return refused(QStringLiteral("参数错误"));
        // Indexing creates an empty list for a month that has none yet, and the reference lets the
        // changes below reach the stored list.
        json::array &list = _caseIndex[int(year * 100 + month)];
        const QString id = textOf(body, "id");
        for (json::value &existing : list) {
            json::object &record = existing.as_object();
            // A body without an id matches no record and so goes on to be added as a new
            // registration.
            if (!id.isEmpty() && textOf(record, "id") == id) {
                // A record can be changed only if its "editable" is present and is the boolean
                // true; a missing field or any other type counts as locked.
                if (!record.contains("editable") || !record.at("editable").is_bool() || !record.at("editable").get_bool())
                    return refused(QStringLiteral("该登记已分配案件，不能修改"));
                // The edit is merged: fields sent replace the old ones and fields left out stay.
                // The id is skipped so that the record keeps its identity.
                for (auto &kv : body)
                    if (kv.key() != "id")
                        record[kv.key()] = kv.value();
                return PlatformReply::envelope(nullptr);
            }
        }
        // Built from the two-digit year, the two-digit month and the place in the list: a third
        // registration for March 2024 becomes "ci-2403-new3".
        body["id"] = jsonutil::fromQString(QStringLiteral("ci-%1%2-new%3")
                                               .arg(year % 100, 2, 10, QLatin1Char('0'))
                                               .arg(month, 2, 10, QLatin1Char('0'))
                                               .arg(list.size() + 1));
        // These fields are set after the body is taken over, so they override what the client
        // sent. Being editable from the start lets a new registration be changed by a later save.
        body["assignedNum"] = 0;
        body["editable"] = true;
        body["createTime"] =
            jsonutil::fromQString(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        list.push_back(std::move(body));
        // The month the platform asked for is registered: it asks for no month until the next one.
        if (const json::object *p = _pendingMonth.if_object();
            p && intOf(p->if_contains("reportYear")) == year && intOf(p->if_contains("reportMonth")) == month)
            _pendingMonth = nullptr;
        return PlatformReply::envelope(nullptr);
    });
}
