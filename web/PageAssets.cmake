# Puts the service worker, the manifest and the icons beside a served page
# in FOLDER. The worker's cache is named after the page's files, so a new
# page is cached whole and the old cache goes.
#   cmake -DSOURCE=web -DFOLDER=build-web -P PageAssets.cmake
set(stamp "")
foreach(file index.html index.js index.wasm)
  file(SHA256 ${FOLDER}/${file} sum)
  string(APPEND stamp ${sum})
endforeach()
string(SHA256 stamp "${stamp}")
string(SUBSTRING "${stamp}" 0 16 PAGE_VERSION)
configure_file(${SOURCE}/sw.js ${FOLDER}/sw.js @ONLY)
file(COPY ${SOURCE}/manifest.webmanifest ${SOURCE}/icons/icon-192.png
     ${SOURCE}/icons/icon-512.png DESTINATION ${FOLDER})
