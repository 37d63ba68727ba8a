/*
 * Loads an XML file and tells whether its document element has the expected namespace and local
 * name, answering with an empty string on a match and a readable problem otherwise.
 */
#include "LtXmlLib20/DocumentCheck.h"

#include "LtXmlLib20/Xml.h"
#include "plat/Text.h"

namespace LtXmlLib20 {

std::string DocumentProblem(const std::string& path, const std::wstring& namespaceUri, const std::wstring& localName)
{
    try {
        // The default context is strict and limits the size; a load failure arrives as an
        // exception and becomes the returned text.
        const auto document = CXmlDocument::LoadFile(plat::FromUtf8(path), CSerializationContext::GetDefaultContext());
        const CXmlElement* root = document->GetDocumentElement();
        if (root->GetNamespaceUri() == namespaceUri && root->GetLocalName() == localName)
            return {};
        return path + ": the document element is {" + plat::ToUtf8(root->GetNamespaceUri()) + "}"
            + plat::ToUtf8(root->GetLocalName()) + ", not {" + plat::ToUtf8(namespaceUri) + "}" + plat::ToUtf8(localName);
    } catch (const CLtException& error) {
        return path + ": " + error.what();
    } catch (const std::exception& error) {
        return path + ": " + error.what();
    }
}

} // namespace LtXmlLib20
