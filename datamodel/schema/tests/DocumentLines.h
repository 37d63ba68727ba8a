#pragma once
// A settings document in the writer's layout (one element or tag per line) seen as
// element spans, so that tests can cut elements out or change them one at a time.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace dmtest {

struct ElementSpan {
    std::string name;
    std::string path; // "/printerSettings/editableSettings/..."
    size_t first = 0; // first line
    size_t last = 0; // last line (the closing tag, or `first` for a leaf)
    bool leaf = false;
};

class DocumentLines {
public:
    explicit DocumentLines(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            m_lines.push_back(line);
        Index();
    }

    static DocumentLines FromFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        std::ostringstream text;
        text << in.rdbuf();
        return DocumentLines(text.str());
    }

    const std::vector<ElementSpan>& Elements() const
    {
        return m_elements;
    }

    // The document without the lines of one element.
    std::string Without(const ElementSpan& span) const
    {
        std::string out;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (i < span.first || i > span.last)
                out += m_lines[i] + "\n";
        }
        return out;
    }

    std::string Text() const
    {
        std::string out;
        for (const std::string& line : m_lines)
            out += line + "\n";
        return out;
    }

    // Children of the element at `path`, in document order.
    std::vector<ElementSpan> Children(const std::string& path) const
    {
        std::vector<ElementSpan> out;
        for (const ElementSpan& e : m_elements) {
            if (e.path.size() > path.size() && e.path.compare(0, path.size(), path) == 0 && e.path[path.size()] == '/'
                && e.path.find('/', path.size() + 1) == std::string::npos)
                out.push_back(e);
        }
        return out;
    }

    // The text of the leaf at `path` ("" for an empty element).
    std::string LeafText(const ElementSpan& span) const
    {
        const std::string& line = m_lines[span.first];
        const size_t open = line.find('>');
        const size_t close = line.rfind("</");
        if (line[open - 1] == '/' || close == std::string::npos)
            return std::string();
        return line.substr(open + 1, close - open - 1);
    }

private:
    void Index()
    {
        std::vector<size_t> open; // indexes into m_elements
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const std::string& line = m_lines[i];
            const size_t lt = line.find('<');
            if (lt == std::string::npos || line.compare(lt, 2, "<?") == 0)
                continue;
            if (line.compare(lt, 2, "</") == 0) {
                m_elements[open.back()].last = i;
                open.pop_back();
                continue;
            }
            const size_t end = line.find_first_of(" />", lt + 1);
            ElementSpan span;
            span.name = line.substr(lt + 1, end - lt - 1);
            span.path = (open.empty() ? std::string() : m_elements[open.back()].path) + "/" + span.name;
            span.first = span.last = i;
            span.leaf = line.find("</", lt + 1) != std::string::npos || line.find("/>", lt) != std::string::npos;
            m_elements.push_back(span);
            if (!span.leaf)
                open.push_back(m_elements.size() - 1);
        }
        if (!open.empty())
            throw std::runtime_error("unbalanced document");
    }

    std::vector<std::string> m_lines;
    std::vector<ElementSpan> m_elements;
};

} // namespace dmtest
