<?xml version="1.0" encoding="UTF-8"?>
<!--
  The style sheet of the XML export: the exported points as one HTML page,
  a table with one row per point (name and reading, position in degrees on
  the Tokyo datum, address and postal code, telephone, web page, business
  hours, access, comment).

  Element names are matched without regard to case, as the program reads
  them, so points exported from stored copies of imported files show too.
  Every text is written as text (escaped); only web addresses beginning with
  http:// or https:// become links.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="Shift_JIS" indent="yes"
              doctype-public="-//W3C//DTD HTML 4.01//EN"
              doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
  <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>

  <xsl:template match="/">
    <xsl:variable name="points" select="*/*[translate(local-name(), $upper, $lower) = 'gpoi']"/>
    <html lang="ja">
      <head>
        <title>地点一覧</title>
        <style type="text/css">
          body { font-family: sans-serif; margin: 1em; }
          table { border-collapse: collapse; }
          th, td { border: 1px solid #999; padding: 0.2em 0.5em; vertical-align: top; }
          th { background: #e8e8f0; }
          td.number { text-align: right; white-space: nowrap; }
          .reading { color: #666; font-size: smaller; }
        </style>
      </head>
      <body>
        <h1>地点一覧</h1>
        <p><xsl:value-of select="count($points)"/> 件</p>
        <table>
          <tr>
            <th>No.</th>
            <th>名称</th>
            <th>緯度</th>
            <th>経度</th>
            <th>住所</th>
            <th>電話番号</th>
            <th>URL</th>
            <th>営業時間</th>
            <th>アクセス</th>
            <th>コメント</th>
          </tr>
          <xsl:for-each select="$points">
            <xsl:call-template name="point-row">
              <xsl:with-param name="number" select="position()"/>
            </xsl:call-template>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="point-row">
    <xsl:param name="number"/>
    <xsl:variable name="poi" select="*[translate(local-name(), $upper, $lower) = 'poi'][1]"/>
    <xsl:variable name="name" select="$poi/*[translate(local-name(), $upper, $lower) = 'name'][1]"/>
    <xsl:variable name="pos" select="$poi/*[translate(local-name(), $upper, $lower) = 'point']
                                          /*[translate(local-name(), $upper, $lower) = 'pos'][1]"/>
    <xsl:variable name="address" select="*[translate(local-name(), $upper, $lower) = 'address'][1]"/>
    <xsl:variable name="hrefs" select="$poi/*[translate(local-name(), $upper, $lower) = 'contact']/@*"/>
    <tr>
      <td class="number"><xsl:value-of select="$number"/></td>
      <td>
        <xsl:value-of select="$name/*[translate(local-name(), $upper, $lower) = 'nb']"/>
        <xsl:variable name="reading" select="$name/*[translate(local-name(), $upper, $lower) = 'rt']"/>
        <xsl:if test="string($reading) != ''">
          <br/><span class="reading"><xsl:value-of select="$reading"/></span>
        </xsl:if>
      </td>
      <td class="number"><xsl:value-of select="$pos/*[translate(local-name(), $upper, $lower) = 'lat']"/></td>
      <td class="number"><xsl:value-of select="$pos/*[translate(local-name(), $upper, $lower) = 'lon']"/></td>
      <td>
        <xsl:variable name="zip" select="$address/*[translate(local-name(), $upper, $lower) = 'zip']"/>
        <xsl:if test="string($zip) != ''">〒<xsl:value-of select="$zip"/><xsl:text> </xsl:text></xsl:if>
        <xsl:value-of select="$address/*[translate(local-name(), $upper, $lower) = 'address-text']"/>
      </td>
      <td>
        <xsl:for-each select="$hrefs[starts-with(., 'tel:')]">
          <xsl:if test="position() > 1"><br/></xsl:if>
          <xsl:value-of select="substring(., 5)"/>
        </xsl:for-each>
      </td>
      <td>
        <xsl:for-each select="$hrefs[starts-with(., 'http://') or starts-with(., 'https://')]">
          <xsl:if test="position() > 1"><br/></xsl:if>
          <a href="{.}"><xsl:value-of select="."/></a>
        </xsl:for-each>
      </td>
      <td>
        <xsl:value-of select="*[translate(local-name(), $upper, $lower) = 'available-time']
                               /*[translate(local-name(), $upper, $lower) = 'time-text']"/>
      </td>
      <td>
        <xsl:value-of select="$poi/*[translate(local-name(), $upper, $lower) = 'access']
                                   /*[translate(local-name(), $upper, $lower) = 'note']"/>
      </td>
      <td>
        <xsl:call-template name="lines">
          <xsl:with-param name="text" select="$poi/*[translate(local-name(), $upper, $lower) = 'note'][1]"/>
        </xsl:call-template>
      </td>
    </tr>
  </xsl:template>

  <!-- A text with its line breaks shown as line breaks. -->
  <xsl:template name="lines">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="contains($text, '&#10;')">
        <xsl:value-of select="substring-before($text, '&#10;')"/>
        <br/>
        <xsl:call-template name="lines">
          <xsl:with-param name="text" select="substring-after($text, '&#10;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
