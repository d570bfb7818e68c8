// Texts shown to the user, wrapped and not, for scripts/check-translatable. Not compiled.
// Every line marked "expect" holds a text the check must report; no other line may be.
void Fixture::build()
{
    setWindowTitle(tr("Pelmora"));
    m_label1->setText(QStringLiteral("Saving to")); // expect
    m_btnGetData->setToolTip(QCoreApplication::translate("MainForm", "Fetch the data"));
    m_lblSymList->setText(QString("Fetching %1").arg(tr("all"))); // expect
    showMessage(MessageIcon::Warning, tr("You need some symbols to download."), MessageButtons::Ok);
    showMessage(MessageIcon::Warning,
                QStringLiteral("Spread over " // expect
                               "two lines"),
                MessageButtons::Ok);
    m_label4 = new QLabel("Start Date", this);                                       // expect
    QMessageBox box(QMessageBox::Warning, tr("Title"), QStringLiteral("Body text")); // expect
    usageError(QStringLiteral("nothing to do; a download needs --get."));            // expect
    m_edit->setText(QStringLiteral("%1/%2").arg(a).arg(b));
    m_lblSaveToDir->setText(QStringLiteral("Pelmora\\csv")); // not translated
    m_checkAll->setObjectName(QStringLiteral("CheckAll"));
    m_label->setText(tr("Try remaining") + QStringLiteral("\n\r") + tr("Symbols/Tickers?"));
    m_label->setText(QT_TRANSLATE_NOOP("Fixture", "Marked for later"));
    // setText("Only in a comment") is no text shown.
    /* m_label->setText("Nor in a block comment"); */
    QCommandLineOption get{QStringLiteral("get"), QStringLiteral("Download without the window.")}; // expect
    QCommandLineOption start{QStringLiteral("start"), tr("The start date."), tr("yyyy-mm-dd")};
    say(err, QStringLiteral("pelmora: ") + text); // expect
}
