$!    DEMOB.COM     BUILD SERVERS
$! Builds the TP servers of project DEMO.
$!
$ @KIVRODS.COM
$ SET DEFAULT PROJ_SRC
$ STDL DEMO0.STD
$ STDL DEMO1.STD
$ STDL DEMOT.STD
$ STDL DEMOP.STD
$! (* _ZCOMPILE_TASK.._ *)
$! (* _..ZCOMPILE_TASK_ *)
$! (* _ZCOMPILE_WKSP.._ *)
$! (* _..ZCOMPILE_WKSP_ *)
$! (* _ZCOMPILE_3GL.._ *)
$! (* _..ZCOMPILE_3GL_ *)
$! (* _ZLINK_TASK.._ *)
$! (* _..ZLINK_TASK_ *)
$! (* _ZLINK_READ.._ *)
$! (* _..ZLINK_READ_ *)
$! (* _ZLINK_WRITE.._ *)
$! (* _..ZLINK_WRITE_ *)
$ EXIT
