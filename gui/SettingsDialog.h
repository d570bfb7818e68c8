#pragma once

#include "LayoutSetting.h"
#include "ServiceAddresses.h"

#include <QDialog>

#include <map>
#include <string>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

// The settings the window has no control for: every service address, Yahoo Chart's
// request pace and User-Agent, each request's time limit, the proxy, the keys of the keyed
// sources and the layout of the per-ticker text files. It shows what the settings file
// holds (defaults where it holds nothing), checks every field on OK and writes them through
// SettingsStore and LayoutSetting; a field it refuses is named and nothing is written.
// Keys and the proxy's password are shown as dots only.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(Dialogs* dialogs, QWidget* parent = nullptr);

    void accept() override;
    // Every field at the program's default, except the keys, which have none.
    void restoreDefaults();

private:
    void buildServicesTab();
    void buildRequestsTab();
    void buildKeysTab();
    void buildLayoutTab();
    void showServices(const pelmora::ServiceAddresses& services);
    void showLayout(const LayoutChoice& choice);
    void layoutNameChanged();
    // The message names the field, which gets the focus; always false.
    bool refuse(QWidget* field, const QString& text);
    // The field of a layout that LayoutSetting refused.
    QWidget* layoutFieldAt(const LayoutChoice& refused) const;
    bool collect(pelmora::ServiceAddresses& services, LayoutChoice& layout);

    Dialogs* m_dialogs;
    pelmora::ServiceAddresses m_stored; // as read, so that what is not shown is kept
    QTabWidget* m_tabs = nullptr;
    std::map<std::string, QLineEdit*> m_addresses; // by setting name
    QLineEdit* m_userAgent = nullptr;
    QLineEdit* m_interval = nullptr;
    QLineEdit* m_timeLimit = nullptr;
    QLineEdit* m_proxy = nullptr;
    QLineEdit* m_proxyPassword = nullptr;
    std::map<std::string, QLineEdit*> m_keys; // by setting name
    QComboBox* m_layoutName = nullptr;
    QLineEdit* m_separator = nullptr;
    QLineEdit* m_dateForm = nullptr;
    QLineEdit* m_fields = nullptr;
    QCheckBox* m_header = nullptr;
};
