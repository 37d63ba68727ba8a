#pragma once
// The XML data-binding runtime that generated binding classes stand on.
#include "LtXmlLib20/Base.h"
#include "LtXmlLib20/ElementInfo.h"
#include "LtXmlLib20/Objects.h"
#include "LtXmlLib20/Xml.h"
