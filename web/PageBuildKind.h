// Which page this program is: the one people get, or the one the browser
// tests drive (the only one that takes the tests' clock). Each page links
// one of the two definitions beside this file.
#pragma once

#include "web/PageOptions.h"

namespace glimmora::web {

extern const PageBuild kThisPage;

}  // namespace glimmora::web
