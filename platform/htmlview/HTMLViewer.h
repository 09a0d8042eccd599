// The HTML view that explorer pages are shown in: it loads a page from a
// file, resolves relative references against a base folder, keeps its scroll
// position, and offers the page's form controls (text inputs, shown as edit
// boxes below the page) by name and as saved values.
//
// The view shows a page and nothing more: a click on a link neither follows
// it nor starts anything; the owner of the view decides what links do.
//
// Form data: one text list per form of the page (controls before the first
// form belong to the first), each line "name=value".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QUrl;
class QTextBrowser;
class QWidget;

class THTMLViewer : public QWidget {
public:
    explicit THTMLViewer(QWidget* parent = nullptr);
    ~THTMLViewer() override;

    // Shows the page in the file (UTF-8 unless a byte-order mark says
    // otherwise). Raises std::runtime_error "Cannot open file "<name>"." when
    // the file cannot be read; the view then keeps the page it showed.
    void LoadFromFile(const QString& fileName);
    // The file last loaded, and the page text read from it.
    const QString& CurrentFile() const { return currentFile_; }
    const QString& DocumentSource() const { return source_; }

    // The folder that relative references of the page are resolved against.
    const QString& ServerRoot() const { return serverRoot_; }
    void SetServerRoot(const QString& folder);

    int Position() const;
    void SetPosition(int value);

    QList<QStringList> FormData() const;
    // Gives the page's controls the saved values; names the page does not
    // hold are ignored.
    void SetFormData(const QList<QStringList>& data);
    // The page's form control of that name (compared without case); nullptr
    // when there is none.
    QWidget* FindFormControl(const QString& name) const;

    // Visible and enabled, so that it can take the focus.
    bool CanFocus() const;

    // The picture data of an image source the view cannot read as a file
    // ("*IMAGELIST:0"); an empty array for none.
    std::function<QByteArray(const QString& source)> OnImageRequest;

    QTextBrowser* Browser() const { return browser_; }

private:
    struct FormControl {
        int form = 0;
        QString name;
        QLineEdit* edit = nullptr;
    };

    void BuildFormControls();
    // The page with every picture source replaced by "image:<n>": a source
    // such as "*IMAGELIST:0" is no valid URL, and the document would lose it.
    QString WithImageTokens(const QString& text);
    QString ImageSource(const QUrl& name) const;
    QByteArray ImageData(const QString& source) const;

    class PageBrowser;
    QTextBrowser* browser_;
    QWidget* formPanel_;
    std::vector<FormControl> controls_;
    QStringList imageSources_;
    QString currentFile_;
    QString source_;
    QString serverRoot_;
};
