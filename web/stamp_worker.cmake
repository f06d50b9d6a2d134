# Writes the page's service worker with the build's version: a hash over every file the worker
# stores, so each change to any of them makes a new worker, a new cache and an update note.
#   cmake -DSITE=<site folder> -DWORKER=<service-worker.js source> -DFILES=<a,b,…> -P stamp_worker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
foreach(file IN LISTS FILES)
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND hashes "${file} ${hash}\n")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${WORKER}" worker)
string(REPLACE "@VELKARO_VERSION@" "${version}" worker "${worker}")
file(WRITE "${SITE}/service-worker.js.new" "${worker}")
# Rewritten only when it changes, so an unchanged page keeps its worker byte for byte.
file(COPY_FILE "${SITE}/service-worker.js.new" "${SITE}/service-worker.js" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE}/service-worker.js.new")
