# Writes the page's service worker (SITE/sw.js) from TEMPLATE: the list of
# every file in SITE, and a version that changes whenever any of them does,
# so that a new page is fetched and kept whole, beside the old one until it
# takes over.
#   cmake -DSITE=folder -DTEMPLATE=web/sw.js -P page_worker.cmake
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")  # the compressed copies: the server's, not the page's
list(SORT files)
set(listing "")
set(KAZOOT_PAGE_FILES "")
foreach(name ${files})
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND listing "${name} ${hash}\n")
  string(APPEND KAZOOT_PAGE_FILES "  '${name}',\n")
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 KAZOOT_PAGE_VERSION)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
