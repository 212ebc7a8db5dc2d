// A model header that reaches up into the toolkit and a page: the layer
// check must name both includes.
#pragma once

#include "core/document.h"
#include "ui/toolkit.h"
#include "pages/librarian_page.h"
