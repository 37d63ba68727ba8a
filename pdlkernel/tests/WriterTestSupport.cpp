#include "WriterTestSupport.h"

#include "TiffTestFiles.h"
#include "generator/PDLG_Writer.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pktest {

uint32_t planeStride(const ImageSpec& s)
{
    if (s.rowPitch)
        return s.rowPitch;
    return static_cast<uint32_t>((uint64_t(s.width) * s.depth + 7) / 8);
}

Written writeDocument(int language, const PageSpec& pageSpec, std::vector<ImageSpec> images,
    const std::function<void(QZ_PDLGenerator&)>& configure)
{
    Written w;
    QZ_PDLGenerator g;
    QZ_Attribute lang("Language", int32_t(language));
    g.setAttribute(lang);
    if (configure)
        configure(g);
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    w.results.push_back(g.beginDocument(&out));
    QZ_Page page(&g);
    QZ_Attribute pw("PageWidth", pageSpec.width), ph("PageHeight", pageSpec.height),
        rot("Rotation", pageSpec.rotation), tr("Transform", pageSpec.transform);
    page.setAttribute(pw);
    page.setAttribute(ph);
    page.setAttribute(rot);
    page.setAttribute(tr);
    w.results.push_back(page.beginPage());
    for (ImageSpec& s : images) {
        QZ_Image image;
        QZ_AttributeList a;
        a.addInt("ColorMode", s.colorMode, true);
        a.addUInt("Width", s.width, true);
        a.addUInt("Length", s.height, true);
        a.addUChar("Depth", s.depth, true);
        a.addInt("Compression", s.compression, true);
        a.addInt("Interleaving", s.interleaving, true);
        a.addUInt("RowPitch", s.rowPitch, true);
        a.addUChar("JPEGQuality", s.quality, true);
        image.setAttributes(a);
        for (auto [name, v] : { std::pair { "XResolution", s.xres }, std::pair { "YResolution", s.yres },
                 std::pair { "XOrigin", s.xOrigin }, std::pair { "YOrigin", s.yOrigin } }) {
            QZ_Attribute d(name, v);
            image.setAttribute(d);
        }
        const uint32_t stride = planeStride(s);
        const uint32_t step = s.linesPerCall ? s.linesPerCall : std::max<uint32_t>(s.height, 1);
        for (uint32_t row = 0; row < s.height; row += step) {
            const uint32_t n = std::min(step, s.height - row);
            uint8_t* p[4] {};
            for (int k = 0; k < 4; ++k)
                if (!s.planes[k].empty())
                    p[k] = s.planes[k].data() + size_t(row) * stride;
            image.setLines(n, n * stride, p[0], p[1], p[2], p[3]);
            w.results.push_back(page.addImage(image));
        }
    }
    w.results.push_back(page.endPage());
    w.results.push_back(g.endDocument());
    w.bytes = out.str();
    return w;
}

std::string writeTemp(const std::string& name, const std::string& bytes)
{
    static const std::string dir = tempDir();
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace pktest
