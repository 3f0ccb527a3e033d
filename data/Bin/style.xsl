<?xml version="1.0" encoding="UTF-8"?>
<!--
  The style sheet of the position file export (".xml"): the exported points
  as the program's own XML point file, which its import reads back. The
  export document is already that file (the root "verdel" with its version
  first, then each point's "format" and "gpoi" elements), so it is written
  as it stands: elements the program does not know, kept with points from
  imported files, stay too. The export writes the text in Shift_JIS under
  that name.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="Shift_JIS" indent="yes"/>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>
</xsl:stylesheet>
