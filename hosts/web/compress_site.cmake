# Writes a compressed copy beside each file of the site that compresses
# (all but the PNG icons): NAME.br (brotli, best) and NAME.gz (gzip -9, no
# name or time inside), for the web servers that send a file's precompressed
# copy to a browser that takes it (kazoot-server, nginx's gzip_static and
# brotli_static). Copies no longer beside a file are removed.
#   cmake -DSITE=folder -DBROTLI=path -DGZIP=path -P compress_site.cmake
file(GLOB_RECURSE stale ${SITE}/*.br ${SITE}/*.gz)
foreach(copy ${stale})
  string(REGEX REPLACE "\\.(br|gz)$" "" original "${copy}")
  if(NOT EXISTS ${original})
    file(REMOVE ${copy})
  endif()
endforeach()
file(GLOB_RECURSE files ${SITE}/*)
foreach(name ${files})
  if(name MATCHES "\\.(br|gz|png)$")
    continue()
  endif()
  if(NOT EXISTS ${name}.br OR ${name} IS_NEWER_THAN ${name}.br)
    execute_process(COMMAND ${BROTLI} --force --best --output=${name}.br ${name} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "brotli could not compress ${name}")
    endif()
  endif()
  if(NOT EXISTS ${name}.gz OR ${name} IS_NEWER_THAN ${name}.gz)
    execute_process(COMMAND ${GZIP} -9 --no-name --force --keep ${name} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${name}")
    endif()
  endif()
endforeach()
