/*
 * Builds a tabbed form from the source table, fills it from the stored settings and writes it back
 * on OK. The build steps create the fields and keep pointers to them in members and in two maps by
 * setting name, so they run before anything shows or reads a value. On OK, accept has collect
 * check the fields in turn and gather their values; the first bad one goes to refuse, which brings
 * the user to it, and the dialog stays open. Writing starts only after collect has passed
 * everything.
 */
#include "SettingsDialog.h"

#include "Dialogs.h"
#include "PercentEncoding.h"
#include "ProxySetting.h"
#include "SettingsStore.h"
#include "SourceTable.h"
#include "TextLayout.h"
#include "YahooChartSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const FieldName = "fieldName"; // the property that names a field in messages

const char* const UserAgentKey = "YahooChartUserAgent";
const char* const IntervalKey = "YahooChartRequestInterval";
const char* const TimeLimitKey = "RequestTimeLimit";
const char* const ProxyKey = "Proxy";
const QString CustomLayout = QStringLiteral("custom");

// The parent owns the edit. The name is kept as a property on the widget itself, so refuse can
// name a field in its message from the pointer alone.
QLineEdit* field(const QString& objectName, const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setProperty(FieldName, name);
    return edit;
}

// A whole number from low to high, as the field holds it.
bool wholeNumberIn(const QString& text, long low, long high)
{
    // ok is false for empty text, a fraction such as 1.5 and a number too large for long, so none
    // of these reaches the range test. Blanks at the ends are allowed, which is why callers trim
    // again before they store the value.
    bool ok = false;
    const long value = text.trimmed().toLong(&ok);
    return ok && value >= low && value <= high;
}

// One line of visible characters: anything else would break a request's header.
bool oneVisibleLine(const QString& text)
{
    // Space (0x20) to tilde (0x7E) pass, so blanks inside the line are fine while a tab, a line
    // break or an accented letter is not. Empty text passes too.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() > 0x7E)
            return false;
    return true;
}

// An http or https address: a scheme, a host, an optional port and nothing after them.
bool serviceAddress(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A lone slash after the host counts as no path; a longer path such as /api, a user name, a
    // query or a fragment is refused. The host is tested on its own because a url can be valid
    // without one.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == u'/') &&
           !url.hasQuery() && !url.hasFragment();
}

} // namespace

// The stored services are read once, and m_stored then serves as the base for collect and for
// telling whether the proxy password was changed.
SettingsDialog::SettingsDialog(Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_stored(SettingsStore().readStoredServices())
{
    setObjectName(QStringLiteral("SettingsDialog"));
    setWindowTitle(tr("Settings"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabSettings"));
    buildServicesTab();
    buildRequestsTab();
    buildKeysTab();
    buildLayoutTab();

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    QPushButton* defaults = buttons->button(QDialogButtonBox::RestoreDefaults);
    defaults->setObjectName(QStringLiteral("btnDefaults"));
    defaults->setText(tr("&Defaults"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    // The defaults button has the reset role, which raises neither accepted nor rejected, so its
    // own click is connected.
    connect(defaults, &QPushButton::clicked, this, &SettingsDialog::restoreDefaults);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);

    showServices(m_stored);
    // The keys are filled here and not in showServices, because restoreDefaults calls that too and
    // would overwrite what the user has entered.
    for (const auto& [setting, edit] : m_keys)
        edit->setText(QString::fromStdString(m_stored.setting(setting)));
    showLayout(LayoutSetting::read());
    resize(560, 460);
}

void SettingsDialog::buildServicesTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(new QLabel(tr("The scheme and host of each service (http:// or https://, an optional port). "
                               "PELMORA_SERVICES, when set, replaces them all."),
                            page));
    form->itemAt(0)->widget()->setProperty("wordWrap", true);
    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        auto* heading = new QLabel(QLatin1String(source.name), page);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        form->addRow(heading);
        for (const pelmora::Endpoint& endpoint : *source.endpoints) {
            const QString key = QLatin1String(endpoint.key);
            QLineEdit* edit = field(QStringLiteral("ed") + key, key, page);
            // collect looks the edit up with at(), which throws for a missing key, so both loops
            // must walk the same table.
            m_addresses[endpoint.key] = edit;
            form->addRow(key, edit); // the setting's own name, as the settings file has it
        }
    }
    // The scroll area, not the page, becomes the tab, which matters to refuse when it looks for a
    // field's tab. It takes ownership of the page, and the tab widget takes ownership of it.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    m_tabs->addTab(scroll, tr("Service addresses"));
}

// The fields carry no validators: the ranges in the tool tips only inform, and collect enforces
// them on OK with the same constants.
void SettingsDialog::buildRequestsTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_timeLimit = field(QStringLiteral("edRequestTimeLimit"), tr("Time limit of a request"), page);
    m_timeLimit->setToolTip(tr("Whole seconds, from 1 to %1").arg(pelmora::MaxRequestTimeLimit));
    form->addRow(tr("&Time limit of a request (s):"), m_timeLimit);
    m_proxy = field(QStringLiteral("edProxy"), tr("Proxy"), page);
    m_proxy->setPlaceholderText(tr("the environment's proxy"));
    m_proxy->setToolTip(tr("http://, https://, socks5:// or socks5h://, a host, an optional :port and user name@; "
                           "empty for the environment's proxy, none for no proxy"));
    form->addRow(tr("&Proxy:"), m_proxy);
    m_proxyPassword = field(QStringLiteral("edProxyPassword"), tr("Proxy password"), page);
    m_proxyPassword->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Proxy pass&word:"), m_proxyPassword);
    auto* heading = new QLabel(tr("Yahoo Chart"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    form->addRow(heading);
    m_interval = field(QStringLiteral("edYahooChartRequestInterval"), tr("Yahoo Chart request interval"), page);
    m_interval->setToolTip(
        tr("Milliseconds from one request to the next, from 0 to %1").arg(pelmora::YahooChartSource::MaxPause));
    form->addRow(tr("Request &interval (ms):"), m_interval);
    m_userAgent = field(QStringLiteral("edYahooChartUserAgent"), tr("Yahoo Chart User-Agent"), page);
    form->addRow(tr("&User-Agent:"), m_userAgent);
    m_tabs->addTab(page, tr("Requests"));
}

void SettingsDialog::buildKeysTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        // A source without a key gets no field, and collect has to skip the same ones, or its
        // lookup in m_keys would throw.
        if (!source.key)
            continue;
        const QString setting = QLatin1String(source.key->setting);
        QLineEdit* edit = field(QStringLiteral("ed") + setting, tr("%1 key").arg(QLatin1String(source.name)), page);
        edit->setEchoMode(QLineEdit::Password);
        m_keys[source.key->setting] = edit;
        form->addRow(tr("%1 key:").arg(QLatin1String(source.name)), edit);
        // A variable set to empty text counts as empty here, like an unset one, so the note
        // appears only when there is a value.
        if (!qEnvironmentVariableIsEmpty(source.key->environment)) {
            auto* note = new QLabel(tr("The environment variable %1 is set and takes this key's place.")
                                        .arg(QLatin1String(source.key->environment)),
                                    page);
            note->setWordWrap(true);
            form->addRow(note);
        }
    }
    m_tabs->addTab(page, tr("Keys"));
}

void SettingsDialog::buildLayoutTab()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    m_layoutName = new QComboBox(page);
    m_layoutName->setObjectName(QStringLiteral("cbLayout"));
    m_layoutName->setProperty(FieldName, tr("Layout"));
    for (const std::string& name : pelmora::layoutNames())
        m_layoutName->addItem(QString::fromStdString(name));
    if (m_layoutName->findText(CustomLayout) < 0)
        m_layoutName->addItem(CustomLayout);
    form->addRow(tr("&Layout of the text files:"), m_layoutName);
    m_separator = field(QStringLiteral("edLayoutSeparator"), tr("Separator"), page);
    form->addRow(tr("&Separator (one character, or tab):"), m_separator);
    m_dateForm = field(QStringLiteral("edLayoutDateForm"), tr("Date form"), page);
    form->addRow(tr("&Date form:"), m_dateForm);
    m_fields = field(QStringLiteral("edLayoutFields"), tr("Fields"), page);
    form->addRow(tr("&Fields:"), m_fields);
    m_header = new QCheckBox(tr("A &header line"), page);
    m_header->setObjectName(QStringLiteral("ckLayoutHeader"));
    form->addRow(m_header);
    // Connected last: the first addItem already changes the current text, and layoutNameChanged
    // would then use field pointers that are still null.
    connect(m_layoutName, &QComboBox::currentTextChanged, this, &SettingsDialog::layoutNameChanged);
    m_tabs->addTab(page, tr("Layout"));
}

void SettingsDialog::showServices(const pelmora::ServiceAddresses& services)
{
    for (const auto& [key, edit] : m_addresses)
        edit->setText(QString::fromStdString(services.of(key)));
    m_userAgent->setText(QString::fromStdString(services.setting(UserAgentKey)));
    m_interval->setText(QString::fromStdString(services.setting(IntervalKey)));
    m_timeLimit->setText(QString::fromStdString(services.setting(TimeLimitKey)));
    // The password goes to its own field, shown as dots; the address keeps the user name.
    const std::string proxy = services.setting(ProxyKey);
    // An empty password takes the stored one out of the address. When that gives no result, the
    // setting is shown as it stands.
    m_proxy->setText(QString::fromStdString(pelmora::withProxyPassword(proxy, {}).value_or(proxy)));
    m_proxyPassword->setText(QString::fromStdString(pelmora::percentDecoded(pelmora::proxyPassword(proxy))));
}

void SettingsDialog::showLayout(const LayoutChoice& choice)
{
    // MatchFixedString ignores case, so a stored name in other capitals selects the existing entry
    // instead of adding a second one.
    const int index = m_layoutName->findText(choice.name, Qt::MatchFixedString);
    if (index < 0)
        m_layoutName->addItem(choice.name); // an unknown name is shown, and refused on OK
    m_layoutName->setCurrentIndex(index < 0 ? m_layoutName->count() - 1 : index);
    m_separator->setText(choice.separator == u'\t' ? QStringLiteral("tab")
                                                   : choice.separator); // not translated: the setting's own word
    m_dateForm->setText(choice.dateForm);
    m_fields->setText(choice.fields);
    m_header->setChecked(choice.header);
    // setCurrentIndex raises no signal when the entry was already current, so the fields are
    // enabled or disabled here in any case.
    layoutNameChanged();
}

// The fields are only greyed out, not cleared, so going back to custom finds what was typed.
void SettingsDialog::layoutNameChanged()
{
    const bool custom = m_layoutName->currentText().compare(CustomLayout, Qt::CaseInsensitive) == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_separator), static_cast<QWidget*>(m_dateForm),
                       static_cast<QWidget*>(m_fields), static_cast<QWidget*>(m_header)})
        w->setEnabled(custom);
}

// Changes only what the fields show: m_stored stays as read and nothing is written until OK, so
// Cancel still drops the defaults.
void SettingsDialog::restoreDefaults()
{
    pelmora::ServiceAddresses defaults = pelmora::defaultServiceAddresses();
    showServices(defaults);
    showLayout(LayoutChoice{});
}

bool SettingsDialog::refuse(QWidget* field, const QString& text)
{
    // Climbs from the field until a parent is one of the tabs; for an address field that is the
    // scroll area, several levels up. The tab is switched before the focus is set, so that the
    // field is on view when it gets it.
    for (QWidget* page = field; page; page = page->parentWidget())
        if (const int index = m_tabs->indexOf(page); index >= 0)
            m_tabs->setCurrentIndex(index);
    m_dialogs->message(this, MessageIcon::Warning, tr("%1: %2").arg(field->property(FieldName).toString(), text),
                       MessageButtons::Ok);
    field->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    return false;
}

// services and layout are filled step by step, so after false they are half done and the caller
// must drop them.
bool SettingsDialog::collect(pelmora::ServiceAddresses& services, LayoutChoice& layout)
{
    services = m_stored;
    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        for (const pelmora::Endpoint& endpoint : *source.endpoints) {
            QLineEdit* edit = m_addresses.at(endpoint.key);
            if (!serviceAddress(edit->text()))
                return refuse(edit, tr("\"%1\" is no http:// or https:// address with a host (and nothing after it).")
                                        .arg(edit->text()));
            services.set(endpoint.key, edit->text().trimmed().toStdString());
        }
    }

    if (!wholeNumberIn(m_timeLimit->text(), 1, pelmora::MaxRequestTimeLimit))
        return refuse(m_timeLimit, tr("give whole seconds from 1 to %1.").arg(pelmora::MaxRequestTimeLimit));
    // The parsed number is stored, not the text, so 030 is written as 30.
    services.setSetting(TimeLimitKey, QString::number(m_timeLimit->text().trimmed().toLong()).toStdString());

    // The password as it was written stays as it was when the field was not changed.
    const std::string oldProxy = m_stored.setting(ProxyKey);
    const std::string oldPassword = pelmora::proxyPassword(oldProxy);
    const QString typedPassword = m_proxyPassword->text();
    // A stored a%2Db shows as a-b. Left alone, it matches and goes back as a%2Db; only a changed
    // password is encoded anew, so that characters such as @ or : in it are not taken for parts of
    // the address.
    const std::string password = typedPassword.toStdString() == pelmora::percentDecoded(oldPassword)
                                     ? oldPassword
                                     : pelmora::percentEncoded(typedPassword.toStdString());
    const std::string address = m_proxy->text().trimmed().toStdString();
    const pelmora::ProxySetting parsed = pelmora::parseProxySetting(address);
    if (parsed.kind == pelmora::ProxySetting::Kind::Invalid)
        return refuse(m_proxy, tr("give an address http://, https://, socks5:// or socks5h:// with a host, an optional "
                                  ":port and user name@; empty for the environment's proxy, or none."));
    std::string proxy = address;
    if (!password.empty()) {
        // Only an address of kind Proxy can carry a password. For the environment's proxy or none,
        // joined stays empty, and a typed password is refused instead of being dropped silently.
        const std::optional<std::string> joined = parsed.kind == pelmora::ProxySetting::Kind::Proxy
                                                      ? pelmora::withProxyPassword(address, password)
                                                      : std::nullopt;
        if (!joined)
            return refuse(m_proxyPassword,
                          tr("a password needs a proxy address with a user name (http://name@host:port)."));
        proxy = *joined;
    }
    services.setSetting(ProxyKey, proxy);

    if (!wholeNumberIn(m_interval->text(), 0, pelmora::YahooChartSource::MaxPause))
        return refuse(m_interval, tr("give whole milliseconds from 0 to %1.").arg(pelmora::YahooChartSource::MaxPause));
    services.setSetting(IntervalKey, QString::number(m_interval->text().trimmed().toLong()).toStdString());
    if (!oneVisibleLine(m_userAgent->text().trimmed()))
        return refuse(m_userAgent, tr("only plain visible characters (ASCII) on one line."));
    services.setSetting(UserAgentKey, m_userAgent->text().trimmed().toStdString());

    for (const pelmora::SourceRow& source : pelmora::sourceTable()) {
        if (!source.key)
            continue;
        QLineEdit* edit = m_keys.at(source.key->setting);
        // The key is put into services first because keyProblem is given services to judge it by.
        // An empty key skips the check and is stored as empty, and a problem other than NotAKey
        // does not hold up OK.
        services.setSetting(source.key->setting, edit->text().trimmed().toStdString());
        // Never the key itself in the message.
        if (!edit->text().trimmed().isEmpty() &&
            pelmora::keyProblem(*source.key, *source.endpoints, services) == pelmora::KeyProblem::NotAKey)
            return refuse(edit,
                          tr("the key holds blanks or characters that no key has. Enter it again, as %1 shows it.")
                              .arg(QLatin1String(source.name)));
    }

    layout.name = m_layoutName->currentText();
    // Not trimmed, unlike the date form and the fields: a blank typed as the separator would
    // become empty text.
    layout.separator = m_separator->text();
    layout.dateForm = m_dateForm->text().trimmed();
    layout.fields = m_fields->text().trimmed();
    layout.header = m_header->isChecked();
    // A separator typed under custom before a named layout was picked is therefore replaced by the
    // stored one, not saved.
    if (layout.name.compare(CustomLayout, Qt::CaseInsensitive) != 0) {
        // Only the name counts; the layout of one's own stays as stored.
        const LayoutChoice stored = LayoutSetting::read();
        layout.separator = stored.separator;
        layout.dateForm = stored.dateForm;
        layout.fields = stored.fields;
        layout.header = stored.header;
    }
    QString problem;
    if (!LayoutSetting::layoutOf(layout, problem)) {
        return refuse(layoutFieldAt(layout), problem);
    }
    return true;
}

// Finds the field by substitution, since layoutOf gives a text and not a field. With only the
// separator bad, the first trial passes and the separator is returned; with only the date form
// bad, the first trial fails and the second passes.
QWidget* SettingsDialog::layoutFieldAt(const LayoutChoice& refused) const
{
    if (refused.name.compare(CustomLayout, Qt::CaseInsensitive) != 0)
        return m_layoutName;
    // The field whose default value makes the layout usable is the one at fault.
    const LayoutChoice defaults;
    QString ignored;
    LayoutChoice tried = refused;
    tried.separator = defaults.separator;
    if (LayoutSetting::layoutOf(tried, ignored))
        return m_separator;
    // Starts again from the refused layout, so that each trial differs from the user's entry in
    // one field only.
    tried = refused;
    tried.dateForm = defaults.dateForm;
    if (LayoutSetting::layoutOf(tried, ignored))
        return m_dateForm;
    return m_fields;
}

void SettingsDialog::accept()
{
    pelmora::ServiceAddresses services;
    LayoutChoice layout;
    if (!collect(services, layout))
        return;
    QString error;
    // The services are written first, and a failure there skips the layout, so error comes from
    // the write that failed. The dialog then stays open with the fields as typed, and OK can be
    // tried again.
    if (!SettingsStore().writeServices(services, error) || !LayoutSetting::write(layout, error)) {
        m_dialogs->message(this, MessageIcon::Error, error, MessageButtons::Ok);
        return;
    }
    QDialog::accept();
}
