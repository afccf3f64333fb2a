#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace mv::test {

// One word of a PDF's text layer with its box in millimetres from the top-left
// corner of its page.
struct PdfWord {
    QString text;
    QRectF box;
    int page = 0;
};

struct PdfText {
    std::vector<QSizeF> pageSizes; // mm
    std::vector<PdfWord> words;

    // The words that read `text`, in the order of the text layer.
    std::vector<const PdfWord *> occurrences(const QString &text) const;
    // The first of them, or null.
    const PdfWord *find(const QString &text) const;
};

// The text layer of a PDF file as pdftotext gives it (words with their
// boxes); a failing pdftotext fails the test.
PdfText pdfText(const QString &pdfPath);

} // namespace mv::test
