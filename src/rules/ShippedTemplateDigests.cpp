/*
 * Answers whether a template file's contents, given by its name and hex SHA-256 digest, match a
 * layout that some released version shipped. A linear scan over a fixed table of name and digest
 * pairs compares both without regard to case, so callers may pass upper- or lower-case hex and any
 * spelling of the file name.
 */
#include "rules/DefaultTemplates.h"

#include <QLatin1StringView>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One known layout: the file name as a UTF-16 literal and its digest as 64 lower-case hex
// characters.
struct ShippedDigest {
    const char16_t *fileName;
    const char *sha256;
};

// Every template file as a released version wrote it, by its SHA-256. A
// file in a data folder with one of these digests was never edited, so a
// newer layout may replace it. Append the old digests whenever a shipped
// layout changes; never remove any.
constexpr ShippedDigest shippedDigests[] = {
    {u"Anulir.rkt", "5fb75091d47db7e886efb829b6fd083a0f9d9d570e7932041e4a71fa9e0c627c"},
    {u"CopyCheck.rkt", "529275f61743d82df720bc4145a1abd58563b6868640ea2d852be0997743f1e0"},
    {u"dogovPoruchFL.rkt", "1718dfc54d3285272d849ed2f27945310804762a6feca3aeb3abaf81b1647b74"},
    {u"dogovPoruchUL.rkt", "f6d6e1ba1f17c88e6ab34a532f69d0c22de9ef7cda1b3561784d3c2b94509943"},
    {u"dogovProdFL.rkt", "2533d499c5727f703cef94a8cc2e6af3dddf276343c15f6f1787538f7f080fc0"},
    {u"dogovProdUL.rkt", "2fd75452a83e462d6eb7f3e75945d29989171e3a9f2e4b4e01929650c1e88298"},
    {u"doverFL.rkt", "691fa692b1ce8beacbb041c301c958cd9115887d23a941f24d86b5ed0060b17a"},
    {u"doverUL.rkt", "4508afb000db0827991293ad6c56e8680f978c2f61548bd68e5695e5b5233565"},
    {u"Gurnal.rkt", "a8972d1cb8f62b09ebfaa0fc0a1118b3f562c90fbd25e1211f1d65e187d78d57"},
    {u"GurOnBuh.rkt", "e0812d6ba851c085a08e9ca82f93d8b4c213b544c2d9b34bfd4afe13e4701d96"},
    {u"Naklad.rkt", "d9ca79c807ae9dfd46f56b122c6d18b43338a7e2c9caa03e29f65da00e6dfeca"},
    {u"Output.rkt", "29e6fe20746182fe53bcac6b9051ed320c0fe16a811ef2e3b2c5428e49661e75"},
    {u"Price.rkt", "8da2aa6cd375a1a9d5ca5e3207ad8c31130a2876b3f7ee9240bf7d6b26abc675"},
    {u"PTS.rkt", "f0131b0c02f0dcc7f1591769ed3cab1f8d57b0584e6d2f521515e6de78421b6e"},
    {u"Real.rkt", "587e20e039d2f102ac60e0d6d32769c0ba0eacab021ad0579287c96c75fc84a7"},
    {u"Schet.rkt", "fc57267be810ba91c30694d9cf25f1091026b2a18f35d4edcc4f0d842c74a468"},
    {u"Spisok.rkt", "5072df81d04585b2bcd079f601a16bb0499fcda373fb79f37c538bb89b3e4ca4"},
    {u"Tranzit.rkt", "d2849ebfa067ffaa901ff4f899457525ff0f3ce68339201300a0e4b1b4cc325f"},
    {u"VedMat.rkt", "dac7d993d72bfc02b10f24f05e0c745040b9dd1efffc529f86873a6af93c6158"},
    {u"ZayavFL.rkt", "f44db60c49a5602c159ddf23c5ab474ceaa6eb9745566139e66e70acb0fb4a65"},
    {u"ZayavUL.rkt", "a9ea6e4582fba5f4a4e10a1d6b1843ee2e2b39d0d0421137c9e4454887baaff9"},
};

} // namespace

// Returns true at the first entry whose name and digest both match. One name may have several
// entries, one per shipped layout, so a name match alone does not end the loop.
bool isShippedTemplateDigest(const QString &fileName, const QByteArray &sha256Hex) {
    for (const ShippedDigest &known : shippedDigests) {
        // Both comparisons ignore case: "real.rkt" matches "Real.rkt", and a digest in upper-case
        // hex matches the lower-case table entry.
        if (fileName.compare(QString::fromUtf16(known.fileName), Qt::CaseInsensitive) == 0 &&
            QLatin1StringView(sha256Hex).compare(QLatin1StringView(known.sha256), Qt::CaseInsensitive) == 0)
            return true;
    }
    // An unknown name, or a known name with an unlisted digest, lands here;
    // installDefaultTemplates then keeps the file as the user's edit.
    return false;
}

} // namespace mv
