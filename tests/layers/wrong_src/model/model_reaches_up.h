// A model header that reaches up into the toolkit and a page: the layer
// check must name both includes.
#pragma once

#include "model/document.h"
#include "toolkit/toolkit.h"
#include "pages/librarian/librarian_page.h"
